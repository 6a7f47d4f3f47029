// The window's settings in QSettings (the user's configuration folder,
// ~/.config/Pavonis/pavonis.conf on Linux).
//
// Keys: hotKey ("F10", "Ctrl+F9"), suffix ("enter", "tab", "none"),
// lineBreaksAndTabs and sounds (true/false), formats ("CODE_39,QR_CODE,...").
// A missing or unreadable value keeps its default; nothing throws.
//
//   QSettings store(QStringLiteral("Pavonis"), QStringLiteral("pavonis"));
//   TSettings settings = LoadSettings(store);
//   SaveSettings(settings, store);
#pragma once

#include "app/cycle/settings.h"

class QSettings;

namespace pavonis {

TSettings LoadSettings(const QSettings& store);
void SaveSettings(const TSettings& settings, QSettings& store);

} // namespace pavonis

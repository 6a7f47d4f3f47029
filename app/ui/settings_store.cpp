// TSettings to and from QSettings (see settings_store.h).
#include "app/ui/settings_store.h"

#include <QSettings>
#include <QString>

namespace pavonis {

namespace {

std::string text(const QSettings& store, const char* key) {
    return store.value(QLatin1String(key)).toString().toStdString();
}

} // namespace

TSettings LoadSettings(const QSettings& store) {
    TSettings settings;
    if (const auto key = ParseHotKey(text(store, "hotKey"))) {
        settings.hotKey = *key;
    }
    if (const auto suffix = ParseSuffix(text(store, "suffix"))) {
        settings.typing.suffix = *suffix;
    }
    if (const auto on = ParseSwitch(text(store, "lineBreaksAndTabs"))) {
        settings.typing.lineBreaksAndTabs = *on;
    }
    if (const auto on = ParseSwitch(text(store, "sounds"))) {
        settings.sounds = *on;
    }
    if (const auto formats = ParseFormats(text(store, "formats"))) {
        settings.formats = *formats;
    }
    return settings;
}

void SaveSettings(const TSettings& settings, QSettings& store) {
    store.setValue(QStringLiteral("hotKey"), QString::fromStdString(HotKeyName(settings.hotKey)));
    store.setValue(QStringLiteral("suffix"),
                   QString::fromUtf8(SuffixName(settings.typing.suffix).data(),
                                     static_cast<qsizetype>(SuffixName(settings.typing.suffix).size())));
    store.setValue(QStringLiteral("lineBreaksAndTabs"), settings.typing.lineBreaksAndTabs);
    store.setValue(QStringLiteral("sounds"), settings.sounds);
    store.setValue(QStringLiteral("formats"), QString::fromStdString(FormatsName(settings.formats)));
    store.sync();
}

} // namespace pavonis

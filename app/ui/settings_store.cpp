// TSettings to and from QSettings (see settings_store.h).
#include "app/ui/settings_store.h"

#include "app/cycle/settings_values.h"

#include <QSettings>
#include <QString>

namespace pavonis {

namespace {

// Moves settings between TSettings and QSettings as text: LoadSettings gives SettingsFromValues a
// lookup that answers one key at a time, and SaveSettings writes each pair that SettingsValues
// returns. Both build their keys with keyOf, which passes the length because a string_view need
// not end in a null character.
QString keyOf(std::string_view key) {
    return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
}

} // namespace

TSettings LoadSettings(const QSettings& store) {
    return SettingsFromValues([&store](std::string_view key) -> std::optional<std::string> {
        const QVariant value = store.value(keyOf(key));
        // An absent key gives an invalid QVariant; nullopt keeps it distinct from a stored empty
        // text.
        if (!value.isValid()) {
            return std::nullopt;
        }
        return value.toString().toStdString();
    });
}

void SaveSettings(const TSettings& settings, QSettings& store) {
    for (const TSettingsValue& value : SettingsValues(settings)) {
        store.setValue(keyOf(value.key), QString::fromStdString(value.text));
    }
    // Writes the changes out now instead of waiting for the event loop or the destructor of the
    // store.
    store.sync();
}

} // namespace pavonis

// The window's settings in the registry (Windows only): saved and loaded again, and values that are
// missing, of another type or not understood keep their defaults.
#include "app/platform/win32/settings_registry.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace pavonis::win32 {
namespace {

// A key of its own below HKEY_CURRENT_USER, removed before and after.
class SettingsRegistry : public ::testing::Test {
protected:
    static constexpr wchar_t KEY[] = L"Software\\Pavonis\\pavonis-tests";
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, KEY); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, KEY); }

    static void setString(const wchar_t* name, const wchar_t* text) {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, KEY, name, REG_SZ, text,
                                  static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
};

TEST_F(SettingsRegistry, SavedAndLoadedAgainBadValuesKeepTheirDefaults) {
    EXPECT_EQ(LoadRegistrySettings(KEY), TSettings{}); // nothing saved yet: the defaults
    TSettings chosen;
    chosen.hotKey = THotKey{9, true, false, true};
    chosen.typing = {TSuffix::Tab, false};
    chosen.sounds = false;
    chosen.formats = {TBarcodeFormat::EAN_13, TBarcodeFormat::QR_CODE};
    ASSERT_TRUE(SaveRegistrySettings(chosen, KEY));
    EXPECT_EQ(LoadRegistrySettings(KEY), chosen);

    wchar_t text[64] = {};
    DWORD size = sizeof text;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, KEY, L"hotKey", RRF_RT_REG_SZ, nullptr, text, &size), ERROR_SUCCESS);
    EXPECT_STREQ(text, L"Ctrl+Alt+F9");

    setString(L"hotKey", L"F13");
    setString(L"suffix", L"space");
    setString(L"formats", L"");
    setString(L"sounds", L"\u00E4n"); // not ASCII
    const DWORD number = 1;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, KEY, L"lineBreaksAndTabs", REG_DWORD, &number, sizeof number),
              ERROR_SUCCESS); // another type
    EXPECT_EQ(LoadRegistrySettings(KEY), TSettings{});
}

} // namespace
} // namespace pavonis::win32

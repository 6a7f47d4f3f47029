// TSettingsDialog: the small settings dialog of the scanner window.
//
// Shows the given settings: the hot key (F1-F12 with Ctrl, Shift, Alt), the
// key after the text (Enter, Tab, none), line breaks and tabs typed as keys,
// sounds, and the symbologies to read. Chosen() gives what the controls show;
// OK stays disabled while no symbology is ticked. Labels in Japanese like the
// rest of the window.
#pragma once

#include "app/cycle/settings.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace pavonis {

class TSettingsDialog : public QDialog {
    Q_OBJECT
public:
    TSettingsDialog(const TSettings& settings, QWidget* parent = nullptr);

    TSettings Chosen() const;

    // The controls, for tests.
    QComboBox& HotKeyBox() const { return *FKey; }
    QCheckBox& CtrlBox() const { return *FCtrl; }
    QComboBox& SuffixBox() const { return *FSuffix; }
    QCheckBox& LineBreaksBox() const { return *FLineBreaks; }
    QCheckBox& SoundsBox() const { return *FSounds; }
    const std::vector<QCheckBox*>& FormatBoxes() const { return FFormats; }
    bool CanAccept() const;

private:
    void UpdateAcceptButton();

    QComboBox* FKey = nullptr;
    QCheckBox* FCtrl = nullptr;
    QCheckBox* FShift = nullptr;
    QCheckBox* FAlt = nullptr;
    QComboBox* FSuffix = nullptr;
    QCheckBox* FLineBreaks = nullptr;
    QCheckBox* FSounds = nullptr;
    std::vector<QCheckBox*> FFormats; // in the order of ReadableFormats()
    QPushButton* FAccept = nullptr;
};

} // namespace pavonis

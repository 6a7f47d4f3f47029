// TSettingsDialog: layout and reading of the settings controls (see settings_dialog.h).
#include "app/ui/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace pavonis {

namespace {

// The constructor fills the controls from the given TSettings, and Chosen() reads them back into a
// new TSettings, so the caller's object is not changed here. Several values are carried by
// position alone: the combo box indexes stand for the function key number and the suffix
// enumerator, and FFormats runs parallel to ReadableFormats(). Toggling a symbology box runs
// UpdateAcceptButton(), which enables or disables OK by what CanAccept() answers.
QString formatLabel(TBarcodeFormat format) {
    return QString::fromStdU16String(FormatLabel(format));
}

} // namespace

TSettingsDialog::TSettingsDialog(const TSettings& settings, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("設定"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();

    auto* keyRow = new QHBoxLayout();
    FKey = new QComboBox(this);
    for (int32_t n = 1; n <= 12; ++n) {
        FKey->addItem(QStringLiteral("F%1").arg(n));
    }
    // Entry 0 is F1, so the index is the key number minus one: F10 selects index 9, and Chosen()
    // adds the one back.
    FKey->setCurrentIndex(settings.hotKey.functionKey - 1);
    FCtrl = new QCheckBox(QStringLiteral("Ctrl"), this);
    FShift = new QCheckBox(QStringLiteral("Shift"), this);
    FAlt = new QCheckBox(QStringLiteral("Alt"), this);
    FCtrl->setChecked(settings.hotKey.ctrl);
    FShift->setChecked(settings.hotKey.shift);
    FAlt->setChecked(settings.hotKey.alt);
    keyRow->addWidget(FCtrl);
    keyRow->addWidget(FShift);
    keyRow->addWidget(FAlt);
    keyRow->addWidget(FKey);
    form->addRow(QStringLiteral("読取開始キー"), keyRow);

    FSuffix = new QComboBox(this);
    // The entries must stay in the order of TSuffix, because the enumerator is cast to an index
    // below and the index back to an enumerator in Chosen().
    FSuffix->addItem(QStringLiteral("Enter"));
    FSuffix->addItem(QStringLiteral("Tab"));
    FSuffix->addItem(QStringLiteral("なし"));
    FSuffix->setCurrentIndex(static_cast<int>(settings.typing.suffix)); // Enter, Tab, None
    form->addRow(QStringLiteral("テキストの後のキー"), FSuffix);
    layout->addLayout(form);

    FLineBreaks = new QCheckBox(QStringLiteral("改行はEnter、タブはTabキーで入力する"), this);
    FLineBreaks->setChecked(settings.typing.lineBreaksAndTabs);
    layout->addWidget(FLineBreaks);
    FSounds = new QCheckBox(QStringLiteral("読取成功・失敗の音を鳴らす"), this);
    FSounds->setChecked(settings.sounds);
    layout->addWidget(FSounds);

    auto* group = new QGroupBox(QStringLiteral("読み取るバーコード"), this);
    auto* grid = new QGridLayout(group);
    int32_t i = 0;
    for (const TBarcodeFormat format : ReadableFormats()) {
        auto* box = new QCheckBox(formatLabel(format), group);
        // A format in the settings that ReadableFormats() does not list gets no box, so it is also
        // absent from what Chosen() returns.
        box->setChecked(std::find(settings.formats.begin(), settings.formats.end(), format) !=
                        settings.formats.end());
        // Connected after setChecked, so the initial ticks do not call UpdateAcceptButton() while
        // FAccept is still null.
        connect(box, &QCheckBox::toggled, this, &TSettingsDialog::UpdateAcceptButton);
        // Two columns, filled row by row: the fifth box, i = 4, lands in row 2, column 0.
        grid->addWidget(box, i / 2, i % 2);
        FFormats.push_back(box);
        ++i;
    }
    layout->addWidget(group);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    FAccept = buttons->button(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The initial ticks sent no signal to this dialog, so the state of OK is set once here.
    UpdateAcceptButton();
}

bool TSettingsDialog::CanAccept() const {
    return std::any_of(FFormats.begin(), FFormats.end(),
                       [](const QCheckBox* box) { return box->isChecked(); });
}

void TSettingsDialog::UpdateAcceptButton() {
    FAccept->setEnabled(CanAccept());
}

TSettings TSettingsDialog::Chosen() const {
    TSettings settings;
    settings.hotKey =
        THotKey{FKey->currentIndex() + 1, FCtrl->isChecked(), FShift->isChecked(), FAlt->isChecked()};
    settings.typing.suffix = static_cast<TSuffix>(FSuffix->currentIndex());
    settings.typing.lineBreaksAndTabs = FLineBreaks->isChecked();
    settings.sounds = FSounds->isChecked();
    // Drops whatever formats a default TSettings starts with, so that only ticked ones are
    // returned.
    settings.formats.clear();
    for (size_t i = 0; i < FFormats.size(); ++i) {
        if (FFormats[i]->isChecked()) {
            // The result follows the order of ReadableFormats(), which may differ from the order
            // in the settings the dialog was opened with.
            settings.formats.push_back(ReadableFormats()[i]);
        }
    }
    return settings;
}

} // namespace pavonis

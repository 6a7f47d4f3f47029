// Qt timer, log pane and error box for the scan cycle (see qt_services.h).
#include "app/ui/qt_services.h"

#include <QMessageBox>
#include <QScrollBar>

namespace pavonis {

TQtTimer::TQtTimer(int intervalMs, bool enabled, std::function<void()> handler) {
    FTimer.setTimerType(Qt::PreciseTimer);
    FTimer.setInterval(intervalMs);
    QObject::connect(&FTimer, &QTimer::timeout, std::move(handler));
    if (enabled) {
        FTimer.start();
    }
}

void TQtTimer::SetEnabled(bool enabled) {
    if (enabled) {
        FTimer.start(); // (re)starts the count from zero
    } else {
        FTimer.stop();
    }
}

TQtLogPane::TQtLogPane(QPlainTextEdit& memo, TObserver observer)
    : FMemo(memo), FObserver(std::move(observer)) {}

void TQtLogPane::Clear() {
    FMemo.clear();
    FLog.clear();
    if (FObserver) {
        FObserver(FLog);
    }
}

void TQtLogPane::AppendLine(const std::u16string& line) {
    const QString text = QString::fromStdU16String(line);
    FMemo.appendPlainText(text);
    FMemo.verticalScrollBar()->setValue(FMemo.verticalScrollBar()->maximum());
    FLog += text.toStdString();
    FLog += '\n';
    if (FObserver) {
        FObserver(FLog);
    }
}

void TQtErrorBox::ShowError(const std::string& message) {
    if (FBox.isNull()) {
        FBox = new QMessageBox(QMessageBox::Critical, FParent.windowTitle(), QString(), QMessageBox::Ok,
                               &FParent);
        FBox->setWindowModality(Qt::NonModal);
        FBox->setAttribute(Qt::WA_DeleteOnClose);
        // Showing must not move the focus away from the window the text is typed into.
        FBox->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    FBox->setText(QString::fromStdString(message));
    FBox->show();
}

} // namespace pavonis

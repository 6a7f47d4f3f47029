// Qt realisations of the scan cycle's timer, log pane and error box.
//
// TQtTimer: a precise repeating QTimer; enabling restarts the count.
// TQtLogPane: appends lines to a read-only QPlainTextEdit and hands the whole
// log, as UTF-8, to an observer after every change.
// TQtErrorBox: one non-modal message box that shows the latest error text
// without taking the focus, so the cycle and the typing go on.
#pragma once

#include "app/cycle/cycle_services.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <string>

class QMessageBox;
class QWidget;

namespace pavonis {

class TQtTimer : public ITimer {
public:
    TQtTimer(int intervalMs, bool enabled, std::function<void()> handler);
    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return FTimer.isActive(); }

private:
    QTimer FTimer;
};

class TQtLogPane : public ILogPane {
public:
    using TObserver = std::function<void(const std::string& utf8Log)>;

    TQtLogPane(QPlainTextEdit& memo, TObserver observer);
    void Clear() override;
    void AppendLine(const std::u16string& line) override;

private:
    QPlainTextEdit& FMemo;
    TObserver FObserver;
    std::string FLog;
};

class TQtErrorBox : public IErrorReporter {
public:
    explicit TQtErrorBox(QWidget& parent) : FParent(parent) {}
    void ShowError(const std::string& message) override;

private:
    QWidget& FParent;
    QPointer<QMessageBox> FBox;
};

} // namespace pavonis

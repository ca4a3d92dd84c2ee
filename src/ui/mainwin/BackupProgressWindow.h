#pragma once

#include <QDialog>
#include <QTimer>

#include <atomic>
#include <memory>

class QLabel;
class QProgressBar;

// Shown over the main window while the backup of a close is copied on a worker: the share of the
// copy done, read from the worker's counter every moment. Window-modal, so the main window takes
// no command meanwhile but keeps painting; it cannot be closed or cancelled by the user (a copy
// stopped half-way would only be thrown away). The main window closes it when the backup ends.
class BackupProgressWindow : public QDialog {
    Q_OBJECT
public:
    // percent: the worker's share of the copy done, 0 to 100.
    BackupProgressWindow(std::shared_ptr<const std::atomic<int>> percent, QWidget* mainWindow);

    // The share the window shows now.
    int shownPercent() const;

    // Closes the window once the backup has ended.
    void finish();

    // How often the window reads the worker's counter.
    static constexpr int kRefreshMs = 50;

protected:
    void reject() override;  // Esc and the window's close button do nothing
    void closeEvent(QCloseEvent* event) override;

private:
    void refresh();

    std::shared_ptr<const std::atomic<int>> m_percent;
    QProgressBar* m_bar = nullptr;
    QTimer m_refresh;
    bool m_finished = false;
};

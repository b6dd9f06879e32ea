#pragma once
// Driving the library's modal dialogs from a test: an action runs on the
// next modal dialog once it shows, from the dialog's own event loop.

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/qt/DialogTemplate.h"
#include "TestSupport.h"

// The action waits for a dialog as long as the returned object lives.
class DialogAction {
public:
    explicit DialogAction(std::function<void(QWidget*)> action) : m_timer(std::make_unique<QTimer>()) {
        m_timer->setInterval(5);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this, action] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                m_timer->stop();
                ++m_runs;
                action(dialog);
            }
        });
        m_timer->start();
    }
    int Runs() const { return m_runs; }

private:
    std::unique_ptr<QTimer> m_timer;
    int m_runs = 0;
};

[[nodiscard]] inline std::unique_ptr<DialogAction> WhenDialogShows(std::function<void(QWidget*)> action) {
    return std::make_unique<DialogAction>(std::move(action));
}

inline QLineEdit* EditOf(QWidget* dialog, int id) {
    return qobject_cast<QLineEdit*>(GetDlgItem(dialog, id));
}

inline void Click(QWidget* dialog, int id) {
    qobject_cast<QAbstractButton*>(GetDlgItem(dialog, id))->click();
}

// build/artifacts/<name>.png of the dialog as it shows now.
inline void SaveDialogPicture(QWidget* dialog, const std::string& name) {
    dialog->grab().save(QString::fromStdString(testsupport::ArtifactPath(name + ".png").string()));
}

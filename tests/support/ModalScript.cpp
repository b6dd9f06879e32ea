#include "ModalScript.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "election/ui/ProgressThreadDlg.h"

void ModalScript::ThenWindow(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> act) {
    m_steps.push_back({std::move(matches), std::move(act)});
}

void ModalScript::Run(const std::function<void()>& command) {
    m_waiting.start();
    if (m_running++ == 0)
        Tick();
    command();
    --m_running;
    EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " window(s) never opened";
    m_steps.clear();
}

void ModalScript::Tick() {
    if (m_running == 0)
        return;
    // A new timer each time: it also fires inside nested dialogs, and dies
    // with the script.
    QTimer::singleShot(5, &m_context, [this] { Tick(); });
    QWidget* window = QApplication::activeModalWidget();
    if (!window)
        return;
    if (dynamic_cast<CProgressThreadDlg*>(window))
        return;  // a progress dialog ends by itself when its work is done
    if (std::find(m_acting.begin(), m_acting.end(), window) != m_acting.end())
        return;  // its step is still at work (in a nested dialog's loop)
    if (std::find(m_refused.begin(), m_refused.end(), window) != m_refused.end())
        return;  // failed once already, and on its way out
    if (!m_steps.empty() && m_steps.front().matches(window)) {
        const Step step = m_steps.front();
        m_steps.pop_front();
        m_acting.push_back(window);
        step.act(window);
        m_acting.pop_back();
        m_waiting.restart();
    } else if (m_steps.empty() || m_waiting.elapsed() > kAllowedMs) {
        ADD_FAILURE() << "unexpected window " << window->metaObject()->className() << " \""
                      << window->windowTitle().toStdString() << "\"";
        m_refused.push_back(window);
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
    }
}

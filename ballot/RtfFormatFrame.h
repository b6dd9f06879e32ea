#pragma once
// The hidden window that holds the measuring control. It is never shown; it
// lives while any rich-text renderer is active.

#include <QWidget>

class CRtfFormatCtrl;

class CRtfFormatFrame : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCtrlId = 5000;

    CRtfFormatFrame();

    CRtfFormatCtrl& Ctrl() { return *m_ctrl; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CRtfFormatCtrl* m_ctrl;  // a child: the frame deletes it
};

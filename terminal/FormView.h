#pragma once
// The base of the terminal's screens: a child widget of the main frame built
// from a form given in dialog units, made afresh on every entry to its view
// state. OnInitialUpdate builds the screen; each screen catches its own
// failures there.

#include <QSize>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/qt/DialogTemplate.h"

class CFormView : public QWidget {
public:
    // The window id of the shown view, and of a view being replaced.
    static constexpr int kFirstPaneId = 0xE900;
    static constexpr int kReplacedPaneId = 0xE901;

    CFormView(int formId, int cx, int cy, std::vector<CDialogTemplate::Item> controls);

    int FormId() const { return m_formId; }
    int WindowId() const { return m_windowId; }
    void SetWindowId(int id) { m_windowId = id; }

    // Builds the screen once the view has its window and size.
    virtual void OnInitialUpdate();

    // The form's control with this id, or null.
    QWidget* Control(int id) const;
    void SetControlText(int id, const std::string& ansiText);
    std::string ControlText(int id) const;

protected:
    // Creates the form's controls at their design places.
    void CreateControls();
    // Moves every control but the corner ones by half the difference between
    // the view's size and the form's design size.
    void CenterControls(const std::vector<int>& cornerIds = {});
    QSize DesignSize() const;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPoint CentringOffset() const;
    void MoveControls(const QPoint& from, const QPoint& to);

    int m_formId;
    int m_windowId = kFirstPaneId;
    CDialogTemplate m_form;
    std::vector<CDialogTemplate::Item> m_controls;
    int m_cx, m_cy;
    std::vector<int> m_cornerIds;
    bool m_centred = false;
    QPoint m_offset;
};

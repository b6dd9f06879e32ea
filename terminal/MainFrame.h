#pragma once
// The terminal's one top-level window, "Castwell": no menu, maximised,
// showing exactly one view (screen) at a time over its whole client area.
//
// SwitchView replaces the shown view by a new one, usually from inside a
// handler of the view being replaced. The old view is hidden and given the
// replaced-pane id at once but lives on until ReapRetiredViews, which the
// application calls only from its idle turn in the main event loop: a handler
// of the old view, even one waiting on a modal dialog, never finds itself
// deleted under it. (A handler that spins an event loop of its own without
// a modal window marks it with CModalScope, so no idle turn runs inside it.)

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "terminal/FormView.h"

class CElectionDoc;

class CMainFrame : public QWidget {
public:
    using ViewFactory = std::function<CFormView*(QWidget* parent)>;

    CMainFrame();
    ~CMainFrame() override;

    // Stores the one document; a null document or a second call is the
    // internal error.
    void SetDocument(CElectionDoc* document);
    CElectionDoc* GetDocument() const { return m_document; }

    // Shows a new view made by the factory (internal error when there is no
    // document yet or the factory makes none) and retires the old one.
    void SwitchView(const ViewFactory& factory);

    // The shown view, or null before the first switch.
    CFormView* GetActiveView() const { return m_active; }
    // The document's views: the shown one and those retired but not yet deleted.
    std::vector<CFormView*> GetViews() const;

    // Deletes the retired views.
    void ReapRetiredViews();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CElectionDoc* m_document = nullptr;
    QPointer<CFormView> m_active;
    std::vector<QPointer<CFormView>> m_retired;
};

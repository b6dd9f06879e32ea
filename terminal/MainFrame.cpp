/*
 * Keeps one view filling the window and parks each replaced view in m_retired until
 * ReapRetiredViews deletes it. SetDocument has to come before the first SwitchView, which refuses
 * to work without a document. Views are held through QPointer, so one that Qt has already
 * destroyed reads as null and is passed over.
 */
#include "terminal/MainFrame.h"

#include "election/util/APPException.h"
#include "terminal/FormView.h"

CMainFrame::CMainFrame() {
    setWindowTitle(QStringLiteral("Castwell"));
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::SetDocument(CElectionDoc* document) {
    if (!document || m_document)
        ThrowInternalError();
    m_document = document;
}

void CMainFrame::SwitchView(const ViewFactory& factory) {
    if (!factory || !m_document)
        ThrowInternalError();
    CFormView* view = factory(this);
    if (!view)
        ThrowInternalError();
    CFormView* old = m_active;
    // The old view gives up its id before the new one takes kFirstPaneId, so the two never hold it
    // together.
    if (old)
        old->SetWindowId(CFormView::kReplacedPaneId);
    view->hide();
    view->setParent(this);
    view->SetWindowId(CFormView::kFirstPaneId);
    view->setGeometry(rect());
    view->show();
    if (old) {
        old->hide();
        m_retired.emplace_back(old);
    }
    // Set before OnInitialUpdate, so code called from there already finds the new view as the
    // active one.
    m_active = view;
    view->OnInitialUpdate();
    view->repaint();
}

std::vector<CFormView*> CMainFrame::GetViews() const {
    std::vector<CFormView*> views;
    for (const QPointer<CFormView>& view : m_retired) {
        if (view)
            views.push_back(view);
    }
    if (m_active)
        views.push_back(m_active);
    return views;
}

void CMainFrame::ReapRetiredViews() {
    std::vector<QPointer<CFormView>> retired;
    // Emptying the member first means that a view retired while these are being deleted goes into
    // a fresh list and cannot disturb the loop.
    retired.swap(m_retired);
    for (QPointer<CFormView>& view : retired)
        delete view.data();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_active)
        m_active->setGeometry(rect());
}

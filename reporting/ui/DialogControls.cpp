/*
 * Creates and measures the controls that the reporting dialogs add beside their templates, fills
 * their list of results files and shows their errors. New controls go through Place, which gives
 * them the id for later lookup and converts dialog units into pixels with the dialog's own layout.
 */
#include "reporting/ui/DialogControls.h"

#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "election/util/FileUtils.h"
#include "platform/MessageBox.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"

namespace {

// The property GetDlgItem looks for.
constexpr const char* kControlId = "dialogControlId";

// The units depend on the template's font, so layout must be the one the dialog was built from.
void Place(QWidget* control, int id, const CDialogTemplate& layout, const QRect& units) {
    control->setProperty(kControlId, id);
    control->setGeometry(layout.MapDialogRect(units));
}

}  // namespace

QPlainTextEdit* CreateTextView(QWidget* dialog, int id, const CDialogTemplate& layout, const QRect& units) {
    auto* text = new QPlainTextEdit(dialog);
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    Place(text, id, layout, units);
    return text;
}

QTreeWidget* CreateReportList(QWidget* dialog, int id, const CDialogTemplate& layout, const QRect& units,
                              bool multiSelect) {
    // Making the dialog the parent leaves ownership with Qt; callers keep a plain pointer and do
    // not delete it.
    auto* list = new QTreeWidget(dialog);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setAlternatingRowColors(true);
    list->header()->setSectionsClickable(true);
    list->header()->setStretchLastSection(false);
    Place(list, id, layout, units);
    return list;
}

// Works on the combo boxes that exist at the time of the call, so it must come after the template
// is built. The width is kept.
void FitComboBoxes(QWidget* dialog) {
    for (QComboBox* combo : dialog->findChildren<QComboBox*>())
        combo->resize(combo->width(), combo->sizeHint().height());
}

int ListClientWidth(const QTreeWidget* list) {
    // The scroll bar is always on, so its width is always lost to the columns: 600 pixels inside
    // the frame with a 16 pixel bar leave 584. The size hint serves because the bar may not be
    // laid out before the dialog is shown.
    return list->contentsRect().width() - list->verticalScrollBar()->sizeHint().width();
}

void SetReportColumns(QTreeWidget* list, const QStringList& captions, const std::vector<int>& widths) {
    list->setColumnCount(static_cast<int>(captions.size()));
    list->setHeaderLabels(captions);
    // Stops at the shorter of the two lists; columns without a width keep Qt's default.
    for (std::size_t i = 0; i < widths.size() && static_cast<int>(i) < captions.size(); ++i)
        list->setColumnWidth(static_cast<int>(i), widths[i]);
}

void ReportHandlerError(const CException& e) {
    PlatformMessageBox(CaughtErrorText(e), "Error", MB_OK | MB_ICONWARNING);
}

void ReportUnknownHandlerError(const std::string& text) {
    PlatformMessageBox(text, "Error", MB_OK | MB_ICONWARNING);
}

void FillResultsFileCombo(QComboBox* files, CElectionDoc& document) {
    // Clearing first lets the function be called again without duplicate names.
    files->clear();
    // With no election open there is no election folder to list.
    if (document.IsElectionOpen())
        for (const std::string& name : ListFilesWithExtension(document.GetElectionFolder(), ".brs"))
            files->addItem(AnsiToQString(name), QByteArray::fromStdString(name));
    // An empty list gets index -1, which callers can test before they read a file name.
    files->setCurrentIndex(files->count() > 0 ? 0 : -1);
}

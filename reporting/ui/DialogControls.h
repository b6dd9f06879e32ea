#pragma once
// Controls of the reporting dialogs that a dialog template cannot describe
// (a multi-line read-only text, a list in report view), placed at dialog
// units and found again by their control ids; the viewers' list of results
// files; and the error box a handler
// shows when an election file or the database fails while the dialog stays open.

#include <QRect>
#include <QStringList>
#include <string>

class CDialogTemplate;
class CElectionDoc;
class CException;
class QComboBox;
class QPlainTextEdit;
class QTreeWidget;
class QWidget;

// A read-only, multi-line text with its control id.
QPlainTextEdit* CreateTextView(QWidget* dialog, int id, const CDialogTemplate& layout, const QRect& units);

// A list in report view: full-row selection, grid-like rows, a vertical
// scroll bar, no sorting of its own (the dialog orders its rows).
QTreeWidget* CreateReportList(QWidget* dialog, int id, const CDialogTemplate& layout, const QRect& units,
                              bool multiSelect);

// A template gives a combo box the height of its open list; on screen the
// closed box keeps its own height.
void FitComboBoxes(QWidget* dialog);

// The width of the list's client area, its vertical scroll bar left out.
int ListClientWidth(const QTreeWidget* list);

// Sets the list's columns with widths in pixels.
void SetReportColumns(QTreeWidget* list, const QStringList& captions, const std::vector<int>& widths);

// Fills the combo box with the names of the election folder's results files
// (none while no election is open), each name also its item's data, and
// selects the first.
void FillResultsFileCombo(QComboBox* files, CElectionDoc& document);

// The message box of a failed handler: the exception's own text.
void ReportHandlerError(const CException& e);
void ReportUnknownHandlerError(const std::string& text);

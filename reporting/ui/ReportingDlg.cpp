/*
 * Lets the user narrow a totals report to one entry on each of three nested levels and starts the
 * printing. The constructor builds the controls from a fixed template, and OnInitDialog then fills
 * the lists from the top down. A list depends on the choices above it, so a choice in one refills
 * those below. OnPrintTotals reads the controls into a CReportOptions and hands it to the runner
 * if one is set, otherwise to a CReportPrintDlg. The id -1 stands for "All" throughout.
 */
#include "reporting/ui/ReportingDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "election/ElectionInfo.h"
#include "election/Level1Set.h"
#include "election/Level2Set.h"
#include "election/Level3Set.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"
#include "reporting/ui/DialogControls.h"
#include "reporting/ui/ReportPrintDlg.h"

namespace {

CDialogTemplate ReportingTemplate() {
    using Kind = CDialogTemplate::Kind;
    // The kinds given here must agree with the widget types the constructor asks Item for, because
    // that cast is unchecked. The button with id 1 closes the dialog; the constructor connects it
    // to accept.
    return CDialogTemplate(
        200, 150, "Arial", 10,
        {{CReportingDlg::IDC_LEVEL1_CAPTION, Kind::Text, "Level 1", 10, 10, 60, 10},
         {CReportingDlg::IDC_LEVEL1, Kind::ComboBox, "", 75, 8, 115, 80},
         {CReportingDlg::IDC_LEVEL2_CAPTION, Kind::Text, "Level 2", 10, 28, 60, 10},
         {CReportingDlg::IDC_LEVEL2, Kind::ComboBox, "", 75, 26, 115, 80},
         {CReportingDlg::IDC_LEVEL3_CAPTION, Kind::Text, "Level 3", 10, 46, 60, 10},
         {CReportingDlg::IDC_LEVEL3, Kind::ComboBox, "", 75, 44, 115, 80},
         {CReportingDlg::IDC_LONG_REPORT, Kind::CheckBox, "Long Report", 10, 66, 120, 12},
         {CReportingDlg::IDC_WRITE_IN_NAMES, Kind::CheckBox, "Include Write-In Names", 10, 82, 120, 12},
         {CReportingDlg::IDC_PRINT_TOTALS, Kind::PushButton, "Print Totals Report", 10, 110, 85, 24},
         {1, Kind::DefPushButton, "Done Reporting", 105, 110, 85, 24}},
        true, "Castwell Reporting");
}

// Each entry keeps its id and its stored name, which the report prints as stored.
constexpr int kNameRole = Qt::UserRole + 1;

// Appends one entry with two hidden values: its id under the combo's default data role and the raw
// bytes of its name under kNameRole. The visible text is a converted copy, so it isn't used to get
// the name back.
void AddLevel(QComboBox* combo, const std::string& name, std::int32_t id) {
    combo->addItem(AnsiToQString(name), id);
    // The entry just added is the last one, at count() - 1, so the name lands on the same row as
    // the id.
    combo->setItemData(combo->count() - 1, QByteArray::fromStdString(name), kNameRole);
}

// Returns the stored bytes rather than the displayed text. A combo without a selection counts as
// "All", in step with SelectedId, which gives -1 for it.
std::string SelectedName(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? std::string("All") : combo->currentData(kNameRole).toByteArray().toStdString();
}

template <typename T>
T* Item(QWidget* dialog, int id) {
    // T has to be the widget class that the template built for this id; nothing checks it at run
    // time.
    return static_cast<T*>(GetDlgItem(dialog, id));
}

}  // namespace

CReportingDlg::CReportingDlg(CElectionDoc* document, std::string printerPort, bool printReverse)
    : QDialog(nullptr), m_document(document), m_port(std::move(printerPort)), m_printReverse(printReverse) {
    // The controls exist only after Build, so the lookups below and OnInitDialog have to follow
    // it.
    ReportingTemplate().Build(this);
    FitComboBoxes(this);
    m_level1 = Item<QComboBox>(this, IDC_LEVEL1);
    m_level2 = Item<QComboBox>(this, IDC_LEVEL2);
    m_level3 = Item<QComboBox>(this, IDC_LEVEL3);
    m_level1Caption = Item<QLabel>(this, IDC_LEVEL1_CAPTION);
    m_level2Caption = Item<QLabel>(this, IDC_LEVEL2_CAPTION);
    m_level3Caption = Item<QLabel>(this, IDC_LEVEL3_CAPTION);
    m_longReport = Item<QCheckBox>(this, IDC_LONG_REPORT);
    m_writeInNames = Item<QCheckBox>(this, IDC_WRITE_IN_NAMES);
    m_print = Item<QPushButton>(this, IDC_PRINT_TOTALS);
    connect(Item<QPushButton>(this, 1), &QPushButton::clicked, this, &QDialog::accept);
    // The exception is caught inside the slot because Qt doesn't support exceptions that pass
    // through its signal delivery. The list handlers below do the same.
    connect(m_print, &QPushButton::clicked, this, [this] {
        try {
            OnPrintTotals();
        } catch (const CException& e) {
            ReportHandlerError(e);
        }
    });
    OnInitDialog();
    // The signal activated comes from a user's choice and not from setCurrentIndex, so filling the
    // lists in code doesn't start these handlers. Level 3 is refilled too, since its entries
    // depend on both levels above it.
    connect(m_level1, &QComboBox::activated, this, [this] {
        try {
            FillLevel2();
            FillLevel3();
        } catch (const CException& e) {
            ReportHandlerError(e);
        }
    });
    connect(m_level2, &QComboBox::activated, this, [this] {
        try {
            FillLevel3();
        } catch (const CException& e) {
            ReportHandlerError(e);
        }
    });
}

// An empty level name keeps the template's caption, such as "Level 2". The fills run from level 1
// to level 3 because each later one reads the selections made before it.
void CReportingDlg::OnInitDialog() {
    // The election's own names for its levels, where it gives them.
    if (CElectionInfo* info = m_document->GetElectionInfo()) {
        if (!info->GetLevel1Name().empty())
            m_level1Caption->setText(AnsiToQString(info->GetLevel1Name()));
        if (!info->GetLevel2Name().empty())
            m_level2Caption->setText(AnsiToQString(info->GetLevel2Name()));
    }
    // With a results file present and nothing counted yet, the button announces a zero report. The
    // print path behind it is the same.
    if (m_document->GetResultsFile() && m_document->GetPublicCount() == 0)
        m_print->setText("Print Zero Report");
    try {
        FillLevel1();
        FillLevel2();
        FillLevel3();
    } catch (const CException& e) {
        ReportHandlerError(e);
    }
}

// Goes back to "All", the entry at index 0, and hides a list that offers no real choice. With
// "All" alone the count is 1 and the list disappears; with "All" and one district it is 2 and the
// list is shown.
void CReportingDlg::ShowLevel(QComboBox* combo, QLabel* caption) {
    combo->setCurrentIndex(0);
    const bool several = combo->count() > 1;
    combo->setEnabled(several);
    combo->setVisible(several);
    caption->setVisible(several);
}

std::int32_t CReportingDlg::SelectedId(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt();
}

void CReportingDlg::FillLevel1() {
    m_level1->clear();
    AddLevel(m_level1, "All", -1);
    if (CDaoDatabase* db = m_document->GetDatabase()) {
        CLevel1Set set(db);
        set.Open();
        for (; !set.IsEOF(); set.MoveNext())
            AddLevel(m_level1, set.m_Name, set.m_Level1ID);
    }
    ShowLevel(m_level1, m_level1Caption);
}

void CReportingDlg::FillLevel2() {
    m_level2->clear();
    AddLevel(m_level2, "All", -1);
    const std::int32_t level1 = SelectedId(m_level1);
    CDaoDatabase* db = m_document->GetDatabase();
    // With "All" chosen above there is no single parent to list entries for, so only "All" remains
    // and ShowLevel hides the list.
    if (db && level1 != -1) {
        CLevel2Set set(db);
        set.OpenForLevel(level1, -1);
        for (; !set.IsEOF(); set.MoveNext())
            AddLevel(m_level2, set.m_Name, set.m_Level2ID);
    }
    ShowLevel(m_level2, m_level2Caption);
}

void CReportingDlg::FillLevel3() {
    m_level3->clear();
    AddLevel(m_level3, "All", -1);
    const std::int32_t level1 = SelectedId(m_level1);
    const std::int32_t level2 = SelectedId(m_level2);
    CDaoDatabase* db = m_document->GetDatabase();
    // Both parents must be specific. After a change of level 1, FillLevel2 has already put level 2
    // back to "All", so level 3 shrinks to "All" as well.
    if (db && level1 != -1 && level2 != -1) {
        CLevel3Set set(db);
        set.OpenForLevel(level1, level2, -1);
        for (; !set.IsEOF(); set.MoveNext())
            AddLevel(m_level3, set.m_Name, set.m_Level3ID);
    }
    ShowLevel(m_level3, m_level3Caption);
}

// Ids and names are taken from the same selections, so they describe the same boundary. Levels
// hidden by ShowLevel still hold "All" and pass -1.
void CReportingDlg::OnPrintTotals() {
    CReportOptions options;
    options.level1 = SelectedId(m_level1);
    options.level2 = SelectedId(m_level2);
    options.level3 = SelectedId(m_level3);
    options.level1Name = SelectedName(m_level1);
    options.level2Name = SelectedName(m_level2);
    options.level3Name = SelectedName(m_level3);
    options.longReport = m_longReport->isChecked();
    options.includeWriteInNames = m_writeInNames->isChecked();
    // A runner set through SetReportRunner replaces the progress dialog entirely, and its return
    // value is ignored.
    if (m_runner) {
        m_runner(m_document, m_port, m_printReverse, options);
        return;
    }
    CReportPrintDlg report("Reporting", this);
    report.Start(m_document, m_port, m_printReverse, options);
}

#pragma once
// Build Election: turns the election download file on the medium into the
// election database and the style sheet in the election folder, behind a
// progress dialog. The database is built in a temporary file beside
// "election.mdb" and takes that name only when every step and the style
// sheet succeeded, so a failed or aborted build leaves no database that a
// later opening could take for a whole one.

#include <QSize>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "election/DownloadData.h"
#include "election/ui/AnimateProgressDlg.h"

class CDaoDatabase;
class CElectionDoc;

class CBuildElectionDlg : public CAnimateProgressDlg {
public:
    explicit CBuildElectionDlg(CElectionDoc& document, QWidget* parent = nullptr);
    ~CBuildElectionDlg() override;

    // Runs the dialog; any result but OK is shown as "Build Election Failed.".
    int DoModal() override;

    // The system folder's templates and the medium's download file.
    const std::string& TemplateDatabasePath() const { return m_templateDatabasePath; }
    const std::string& TemplateStyleSheetPath() const { return m_templateStylePath; }
    const std::string& DownloadPath() const { return m_downloadPath; }

protected:
    void Run() override;

private:
    void BuildDatabase();
    void BuildLayout();
    void SetupElection();
    void SetupLanguages();
    void SetupScreenText();
    void SetupElectionText();
    void SetupVoterGroups();
    void SetupLevel1();
    void SetupHeaders();
    void SetupIssues();
    void SetupBallots();
    void SetupCounters();
    void SetupLevel2();

    void BeginStep(const char* label);
    void DiscardTemporaryFiles();

    CElectionDoc& m_document;
    std::string m_templateDatabasePath;
    std::string m_templateStylePath;
    std::string m_downloadPath;
    CDownloadData m_data;
    CDaoDatabase* m_database = nullptr;
    std::unordered_map<std::int32_t, std::int32_t> m_level2Map;  // Level2ID -> Level1ID
    std::string m_buildDatabasePath;  // the temporary file the database is built in
    std::string m_buildStylePath;     // the temporary file the style sheet is saved to
    QSize m_screen{1024, 768};
};

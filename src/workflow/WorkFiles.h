#pragma once

// Work files: the save of the offer in memory into a folder of dataset files (one per dataset,
// with the tender's reference tables), its reload, the save-folder tree under the user's documents
// folder, and the questions that keep an unsaved offer from being lost (on closing the window, on
// replacing the offer by another). The recovery copy is RecoveryCopy's.

#include <QString>

class TDmBrief;
class TdmPromLookup;
class TEncodedFiles;
class TUiPort;

// The save-folder tree: "ORVEL/SAVES/" under the documents folder, and its two archive folders
// for the offer media. Each ends in a separator. SavesFolder is where both work-file choosers open;
// the media writer points it at an archive folder for its archive saves and puts it back.
extern QString SavesFolder;
extern QString SavesFolderOikonomiki;
extern QString SavesFolderTexniki;

// The user's documents folder (empty when the system names none).
QString DocumentsFolder();
// Sets the three strings from the tree's root ("…/ORVEL/SAVES/", or any folder standing for it).
void SetSavesFolders(const QString &savesRoot);
// The tree's root as last set (empty before), ending in a separator.
QString SavesRootFolder();
// SavesFolder back to the tree's root.
void ResetSavesFolder();
// Creates the three folders with their parents. A folder that cannot be created is not reported;
// an error while creating shows the start-up problem message and the program goes on.
void CreateSavesFolders(TUiPort &ui);

// The work-file save ("&Προσωρινή αποθήκευση προσφοράς..."): checks, numbering, the chooser in
// SavesFolder with its path box, the writes, the hourglass. True when the files were written;
// false when the user cancelled the chooser. Errors propagate. The status bar says where the offer
// went; savedTo, when given, receives that folder. A dataset whose container bytes `encoded` still
// holds (the medium just written) takes those, and what it encodes is kept there.
bool SaveWorkFile(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups, QString *savedTo = nullptr,
                  TEncodedFiles *encoded = nullptr);
// The writes of the save into folder (ending in a separator), as one folder write: the tender's
// reference tables, the offer, then the components and the version when they are open.
void WriteWorkFiles(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups, const QString &folder,
                    TEncodedFiles *encoded = nullptr);

// Steps the save and the media share: pending edits of the offer posted (their rules may refuse),
// and every participant checked for its name, tax number and tax office. The name's message is
// the caller's: the two commands word it differently.
void PostPendingEdits(TDmBrief &brief);
void CheckParticipants(TDmBrief &brief, const QString &nameMessage);

// The work-file reload ("Α&νάγνωση αποθηκευμένης προσφοράς..." and the reading of a medium): asks
// first when the offer in memory is unsaved, then the chooser in SavesFolder, then the reload.
// False when nothing was read (question or chooser cancelled). The chooser's caption and the status
// bar name what is read: a work file or a submission medium.
enum class TReloadSource { WorkFile, SubmissionMedium };
bool ReloadWorkFile(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups,
                    TReloadSource source = TReloadSource::WorkFile);
// The reload of a folder already chosen: lookups, offer, documents, participants, components,
// version, in their guards; the offer counts as unsaved; the current participant's documents.
void ReloadWorkFolder(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups, const QString &folder);

// Before the offer in memory is replaced: when it is unsaved, asks Yes (save it, go on only when the
// save completed), No (go on) or Cancel. True when the caller may go on.
bool MayReplaceOffer(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups);
// The question on closing the main window. True when the window may close.
bool MayCloseOffer(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups);
// The text of the question on closing.
QString SaveQuestion();

#pragma once

// The supplier's own item catalogue (cdsSupplData): its file, the start-up load, the import of
// tab-separated text files, the clear, the save, the sort by a column and the copy of a catalogue
// item into the current offer line. The windows only call these.

#include <QByteArray>
#include <QChar>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLockFile;
class TDmBrief;
class TovClient;
class TUiPort;

// Where the catalogue is read from and written to. It belongs to the installation, not to a
// tender, so it lives in the user's application data folder; a catalogue that an older
// installation kept beside the executable is read from there until the first save.
struct TSupplDataPlace {
    QString file;         // read and written
    QString formerFile;   // read when file does not exist yet
};
TSupplDataPlace SupplDataPlace();

// One owner for the catalogue file at a time: a lock file beside it, held while a program window
// or the tool works on it, so that two owners never each keep the catalogue in memory and the
// last save silently drops what the other imported. A lock left by a process that died is taken
// over. A window that cannot own the file shows the catalogue read-only; the tool waits a little,
// then refuses.
class TSupplDataOwner {
public:
    explicit TSupplDataOwner(QString file);
    ~TSupplDataOwner();
    TSupplDataOwner(const TSupplDataOwner &) = delete;
    TSupplDataOwner &operator=(const TSupplDataOwner &) = delete;

    // Takes the file, waiting at most `wait` for another owner to let it go. True when owned.
    bool Acquire(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    void Release();
    bool Owned() const;
    const QString &File() const { return m_file; }

    // Raises the read-only message unless this instance owns the file.
    void CheckWritable() const;

private:
    QString m_file;
    std::unique_ptr<QLockFile> m_lock;
    bool m_unlockable = false;
};

// The catalogue of this window is another window's: shown, never written (Greek).
QString SupplDataReadOnlyText();
// The tool found the catalogue owned by another instance for longer than it waits (Greek).
QString SupplDataBusyText(const QString &file);

// The column reader of the import: the index-th TAB-separated column of line (from 0), up to the
// next TAB, LF or CR, at most limit + 1 characters; empty when the line has fewer columns.
QString GetTabColumn(const QString &line, int index, int limit);

// Text as the import reads a file: a UTF-8 or UTF-16 byte-order mark decides, otherwise valid
// UTF-8 is UTF-8 and anything else code page 1253. Characters that the catalogue file cannot
// hold become their base letter (ἀ -> α) or '?'.
QString DecodeSupplDataText(const QByteArray &bytes);

// A decimal number in the regional form: sign, digits, the decimal separator, an exponent; no
// thousands separators. Nothing when the text is not such a number or does not fit a double.
std::optional<double> ReadRegionalNumber(const QString &text, QChar decimalSeparator);

// The system's decimal separator (from LC_ALL, LC_NUMERIC or LANG on this system).
QChar SystemDecimalSeparator();

// One import line becomes one record, inserted before target's current record: code, description,
// price (0 when not a number, rounded to 2 decimals), currency code (1 when not a whole number),
// unit. Raises only when the dataset refuses the insert or the post.
void AddSupplDataLine(const QString &line, TovClient &target, QChar decimalSeparator);

using TImportProgress = std::function<void(int count, double done)>;

// Imports every line of a text file into the catalogue; progress gets the number of lines added
// so far after each line and how much of the file that is (0 to 1), and closed is called once the file was opened and is closed again,
// whether or not the lines went in. Returns the number of lines. Raises when the file cannot be
// opened or read or a record is refused, with the records added so far left in place.
int ImportSupplDataFile(TovClient &catalogue, const QString &textFile, QChar decimalSeparator,
                        const TImportProgress &progress = {},
                        const std::function<void()> &closed = {});

// The start-up load: the catalogue is created empty and filled from the file, every record of the
// file inserted before the previous one; fields are matched by name. Any error ends the load
// silently, keeping what was copied. The catalogue then keeps no change log.
void LoadSupplData(TovClient &catalogue, const TSupplDataPlace &place);

// The same copy for a caller that must know of a failure (lyssor-tool): raises what the load
// raises, a missing file included.
void LoadSupplDataStrict(TovClient &catalogue, const QString &file);

// Writes the whole catalogue (also records a search hides) as a compressed dataset file; a record
// being edited is posted first, or dropped when unchanged. Raises on failure. Without an owner the
// file is owned for the save alone, and the save is refused while someone else owns it.
void SaveSupplData(TovClient &catalogue, const QString &file);
void SaveSupplData(TovClient &catalogue, const TSupplDataOwner &owner);

// After the start-up load and every import: to the first record, then back to the natural order.
// True when the catalogue has records (the offer tab's catalogue button is enabled then).
bool ShowSupplDataFromStart(TovClient &catalogue);

// The import's progress: "Εισήχθη 1 εγγραφή.", "Εισήχθησαν 2 εγγραφές.".
QString SupplDataImportedText(int count);

// The menu command "&Εισαγωγή": chooser, import with progress in the status bar, save. An error
// of these steps is shown in a message box and leaves the file unwritten.
// Without ownership of the file the command says so and imports nothing.
void ImportSupplData(TUiPort &ui, TovClient &catalogue, const QString &file);
void ImportSupplData(TUiPort &ui, TovClient &catalogue, const TSupplDataOwner &owner);

// The menu command "Ε&κκαθάριση": after the user agrees, deletes every record in view (with a
// search in force, the matching ones) and writes the file. Errors are ignored.
// Without ownership of the file the command says so and deletes nothing.
void ClearSupplData(TUiPort &ui, TovClient &catalogue, const QString &file);
void ClearSupplData(TUiPort &ui, TovClient &catalogue, const TSupplDataOwner &owner);

// The question the clear asks.
QString ClearSupplDataQuestion(int records);

// A click on a column title: ascending by that field (a lookup field by its key fields).
void SortSupplData(TovClient &catalogue, const QString &fieldName);

// "&Επιλογή": copies the current catalogue item into the current offer line, which is left in
// edit. Nothing happens without an offer line or when its tender item code is null; a closed
// offer raises. Each copy on its own: an error in one does not stop the others.
void PickSupplData(TDmBrief &brief);

/*
 * Runs the folder chooser that file commands open. The drive box sends the chosen root to the
 * directory list's SetDirectory. The list's DirectoryChanged signal reaches directoryChanged,
 * which brings the drive box, file list, file-name box and path box into line with that folder.
 * Opening a folder also makes it the process's current folder, and a new list starts at
 * QDir::currentPath, so each chooser opens where the last one left off. accept settles the folder
 * in a fixed order: a typed path, then the highlighted entry, then the path box. Afterwards
 * ChosenFolder and FileName read the result.
 */
#include "GetPath.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QStyle>

using namespace Qt::StringLiterals;

// --- Drive box ---------------------------------------------------------------------------------

TDriveComboBox::TDriveComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // The list is filled before the signal is connected. Each item's data holds the root with
    // forward slashes, and that data, not the native text on screen, is what DriveChosen carries.
    Reload();
    connect(this, &QComboBox::activated, this, [this](int index) {
        Q_EMIT DriveChosen(itemData(index).toString());
    });
}

void TDriveComboBox::Reload()
{
    QStringList roots;
    for (const QFileInfo &drive : QDir::drives())
        roots << QDir::fromNativeSeparators(drive.absoluteFilePath());
    // Volumes that are invalid or not ready are skipped, such as a drive with no medium in it.
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            roots << volume.rootPath();
    // A root can come from both sources (QDir::drives and the mounted volumes), so duplicates are
    // dropped before the list is sorted.
    roots.removeDuplicates();
    std::sort(roots.begin(), roots.end());
    // Any earlier entries are removed first, so Reload can be called again.
    clear();
    for (const QString &root : std::as_const(roots))
        addItem(QDir::toNativeSeparators(root), root);
}

void TDriveComboBox::SetDriveOf(const QString &folder)
{
    // The longest root that holds the folder.
    const QString path = QDir::cleanPath(folder);
    // The longest match wins. For "/mnt/usb/docs", both "/" and "/mnt/usb" match, and "/mnt/usb"
    // (8 characters) beats "/" (1). If nothing matches, best stays -1 and the combo shows no
    // drive.
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < count(); ++i) {
        QString root = itemData(i).toString();
        // The trailing slash keeps "/mnt/usbkey" from matching the root "/mnt/usb". A root that
        // already ends in '/', such as "/" or "C:/", is used as it is.
        const QString withSlash = root.endsWith(u'/') ? root : root + u'/';
        // The third test catches a folder given without the slash its root is stored with, e.g.
        // path "C:" against root "C:/".
        if ((path == root || path.startsWith(withSlash) || path + u'/' == withSlash) && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    setCurrentIndex(best);
}

QString TDriveComboBox::Drive() const
{
    return currentData().toString();
}

// --- Directory list ----------------------------------------------------------------------------

TDirectoryListBox::TDirectoryListBox(QWidget *parent)
    : QListWidget(parent)
{
    // A new list opens at the process's current folder.
    m_directory = QDir::currentPath();
    reload();
    // Activation (double-click, or Enter by platform) opens the stored absolute path of the entry,
    // not its indented text.
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        SetDirectory(item->data(Qt::UserRole).toString());
    });
}

QString TDirectoryListBox::HighlightedDirectory() const
{
    const QListWidgetItem *item = currentItem();
    return item ? item->data(Qt::UserRole).toString() : m_directory;
}

void TDirectoryListBox::keyPressEvent(QKeyEvent *event)
{
    // Enter opens the highlighted folder and stops there: it is not the dialog's OK.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        // The key is accepted and not passed on, so the dialog's default OK button does not also
        // fire.
        SetDirectory(HighlightedDirectory());
        event->accept();
        return;
    }
    // Every other key keeps the list's own navigation.
    QListWidget::keyPressEvent(event);
}

void TDirectoryListBox::SetDirectory(const QString &folder)
{
    // The argument is resolved against the open folder, so it can be a relative name or an
    // absolute path; cleanPath removes ".." and doubled separators.
    QString path = QDir::cleanPath(QDir(m_directory).absoluteFilePath(folder));
    // A path that is not an existing folder changes nothing and sends no signal, so the views keep
    // the previous folder.
    if (!QFileInfo(path).isDir())
        return;
    // This changes the folder for the whole process: relative paths used anywhere afterwards
    // resolve here.
    QDir::setCurrent(path);
    m_directory = path;
    reload();
    Q_EMIT DirectoryChanged(m_directory);
}

void TDirectoryListBox::reload()
{
    clear();
    QStringList chain;
    QDir dir(m_directory);
    chain.prepend(dir.absolutePath());
    // cdUp stops at the root. For "/srv/offers/work" the chain becomes "/", "/srv", "/srv/offers",
    // "/srv/offers/work".
    while (dir.cdUp())
        chain.prepend(dir.absolutePath());
    const QString indentUnit = u"   "_s;
    int depth = 0;
    QListWidgetItem *current = nullptr;
    for (const QString &path : std::as_const(chain)) {
        // The root line shows its full native path, and the lines below it show only their own
        // names.
        const QString name = depth == 0 ? QDir::toNativeSeparators(path) : QFileInfo(path).fileName();
        auto *item = new QListWidgetItem(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                         indentUnit.repeated(depth) + name, this);
        item->setData(Qt::UserRole, path);
        // When the loop ends, current is the last entry of the chain, which is the open folder.
        current = item;
        ++depth;
    }
    // Subfolders are indented one step deeper than the open folder, because depth now equals the
    // length of the chain. They are sorted by name, ignoring case.
    const QStringList subfolders = QDir(m_directory).entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                               QDir::Name | QDir::IgnoreCase);
    for (const QString &name : subfolders) {
        auto *item = new QListWidgetItem(style()->standardIcon(QStyle::SP_DirClosedIcon),
                                         indentUnit.repeated(depth) + name, this);
        item->setData(Qt::UserRole, QDir(m_directory).absoluteFilePath(name));
    }
    // The open folder starts highlighted, so HighlightedDirectory equals Directory until the user
    // clicks another entry.
    setCurrentItem(current);
}

// --- File list ---------------------------------------------------------------------------------

TFileListBox::TFileListBox(QWidget *parent)
    : QListWidget(parent)
{
}

void TFileListBox::SetDirectory(const QString &folder)
{
    m_directory = folder;
    clear();
    // "*.*" is every file, with or without an extension.
    const QStringList filters = Mask == u"*.*"_s ? QStringList{u"*"_s} : QStringList{Mask};
    // Only files are listed, hidden and system files included, sorted by name ignoring case.
    addItems(QDir(folder).entryList(filters, QDir::Files | QDir::Hidden | QDir::System,
                                    QDir::Name | QDir::IgnoreCase));
}

// --- Chooser -----------------------------------------------------------------------------------

TfrmGetDir::TfrmGetDir(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    // The size is fixed because every child below is placed at absolute coordinates.
    setObjectName(u"frmGetDir"_s);
    setWindowTitle(u"Επιλογή θέσης"_s);
    setModal(true);
    setFixedSize(492, 344);

    DriveComboBox1 = new TDriveComboBox(this);
    DriveComboBox1->setObjectName(u"DriveComboBox1"_s);
    DriveComboBox1->setGeometry(8, 8, 233, 22);
    DirectoryListBox1 = new TDirectoryListBox(this);
    DirectoryListBox1->setObjectName(u"DirectoryListBox1"_s);
    DirectoryListBox1->setGeometry(8, 36, 233, 209);
    Edit1 = new QLineEdit(u"*.*"_s, this);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->setGeometry(249, 8, 235, 22);
    flbDir = new TFileListBox(this);
    flbDir->setObjectName(u"flbDir"_s);
    flbDir->setGeometry(249, 36, 235, 209);
    lblPath = new QLabel(u"Γράψτε τη διαδρομή δίσκου αν δεν υπάρχει:"_s, this);
    lblPath->setObjectName(u"lblPath"_s);
    lblPath->setGeometry(8, 252, 476, 18);
    // The label and the path box stay hidden until ShowPathBox.
    lblPath->hide();
    edtPath = new QLineEdit(this);
    edtPath->setObjectName(u"edtPath"_s);
    edtPath->setGeometry(8, 272, 476, 22);
    edtPath->hide();
    Button1 = new QPushButton(u"&Εντάξει"_s, this);
    Button1->setObjectName(u"Button1"_s);
    Button1->setGeometry(304, 308, 85, 27);
    // Because OK is the default button, Enter in any box presses it; the event filter on Edit1 and
    // the directory list's key handler intercept it where Enter means "open".
    Button1->setDefault(true);
    Button2 = new QPushButton(u"&Άκυρο"_s, this);
    Button2->setObjectName(u"Button2"_s);
    Button2->setGeometry(399, 308, 85, 27);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Choosing a drive opens its root. The DirectoryChanged signal that follows updates the rest
    // of the dialog.
    connect(DriveComboBox1, &TDriveComboBox::DriveChosen, DirectoryListBox1, &TDirectoryListBox::SetDirectory);
    connect(DirectoryListBox1, &TDirectoryListBox::DirectoryChanged, this, &TfrmGetDir::directoryChanged);
    // A single click only highlights an entry, but its path still goes into the path box.
    connect(DirectoryListBox1, &QListWidget::itemClicked, this, [this] {
        edtPath->setText(QDir::toNativeSeparators(DirectoryListBox1->HighlightedDirectory()));
    });
    Edit1->installEventFilter(this);
    // When the file list's selection is cleared, for example by a reload, the name comes through
    // empty and the box goes back to "*.*".
    connect(flbDir, &QListWidget::currentTextChanged, this, [this](const QString &name) {
        Edit1->setText(name.isEmpty() ? u"*.*"_s : name);
    });

    // A new chooser opens in the process's current folder.
    directoryChanged(DirectoryListBox1->Directory());
}

void TfrmGetDir::directoryChanged(const QString &folder)
{
    // directoryChanged runs after every folder change. Calling setText on the path box also clears
    // its modified flag, which is what accept tests.
    DriveComboBox1->SetDriveOf(folder);
    flbDir->SetDirectory(folder);
    Edit1->setText(u"*.*"_s);
    edtPath->setText(QDir::toNativeSeparators(folder));
}

void TfrmGetDir::SetStartFolder(const QString &folder)
{
    // A start folder that does not exist leaves the chooser in the current folder.
    DirectoryListBox1->SetDirectory(folder);
}

void TfrmGetDir::ShowPathBox()
{
    lblPath->show();
    edtPath->show();
}

void TfrmGetDir::AppendCaption(const QString &text)
{
    setWindowTitle(windowTitle() + text);
}

QString TfrmGetDir::ChosenFolder() const
{
    // isVisibleTo tests only what ShowPathBox set, so the result is the same whether or not the
    // dialog is on screen at the moment.
    QString folder = edtPath->isVisibleTo(this) ? QDir::fromNativeSeparators(edtPath->text())
                                                : DirectoryListBox1->Directory();
    // The folder is returned with a trailing separator, e.g. "C:/Offers" becomes "C:/Offers/"; a
    // root such as "/" stays as it is.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString TfrmGetDir::FileName() const
{
    return Edit1->text();
}

QFileInfo TfrmGetDir::typedPath() const
{
    const QString typed = QDir::fromNativeSeparators(Edit1->text().trimmed());
    // Text without a separator, such as a file name or "*.*", is not a path, and the empty
    // QFileInfo returned says so. Relative paths such as "sub/offer.txt" are resolved against the
    // open folder.
    if (!typed.contains(u'/'))
        return {};
    return QFileInfo(QDir(DirectoryListBox1->Directory()).absoluteFilePath(typed));
}

bool TfrmGetDir::openTypedPath()
{
    const QFileInfo info = typedPath();
    // An empty file path is the mark of the default QFileInfo returned by typedPath.
    if (info.filePath().isEmpty())
        return false;
    if (info.isDir()) {
        DirectoryListBox1->SetDirectory(info.absoluteFilePath());
        return true;
    }
    // If the folder of a typed file does not exist, nothing changes and the text is not taken as a
    // path.
    if (!info.absoluteDir().exists())
        return false;
    DirectoryListBox1->SetDirectory(info.absolutePath());
    // The name is set after SetDirectory, because the directoryChanged that SetDirectory triggers
    // resets the box to "*.*".
    Edit1->setText(info.fileName());
    return true;
}

bool TfrmGetDir::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter on a typed folder opens it; on anything else it is the dialog's OK.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && typedPath().isDir())
            return openTypedPath();
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmGetDir::accept()
{
    // A typed path is tried first. The highlighted folder is opened only when the text is no
    // usable path.
    if (!openTypedPath()) {
        const QString highlighted = DirectoryListBox1->HighlightedDirectory();
        // A folder clicked once is the one meant; opening it keeps the path box in step. A path
        // typed into the shown path box wins over both.
        if (highlighted != DirectoryListBox1->Directory()
            && !(edtPath->isVisibleTo(this) && edtPath->isModified()))
            DirectoryListBox1->SetDirectory(highlighted);
    }
    // The dialog closes with OK even when a typed path could not be opened; ChosenFolder then
    // reports the folder that is open.
    QDialog::accept();
}

#pragma once

// The folder chooser of every file command: drive box, directory list, file list, the file-name
// box and an optional path box for a folder that does not exist yet. Opening a folder in the
// directory list makes it the process's current folder, so a later chooser opens there.

#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QListWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// File-system roots and mounted volumes.
class TDriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDriveComboBox(QWidget *parent = nullptr);
    void Reload();
    // Selects the drive that holds the folder.
    void SetDriveOf(const QString &folder);
    QString Drive() const;

Q_SIGNALS:
    void DriveChosen(const QString &root);
};

// The folder tree of the current folder: its ancestors, the folder itself, then its subfolders.
// Double-click or Enter opens an entry; a single click only highlights it.
class TDirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TDirectoryListBox(QWidget *parent = nullptr);
    QString Directory() const { return m_directory; }
    // The folder of the highlighted entry (the open folder when none is).
    QString HighlightedDirectory() const;
    // Opens a folder and makes it the process's current folder; a folder that does not exist is
    // not opened.
    void SetDirectory(const QString &folder);

Q_SIGNALS:
    void DirectoryChanged(const QString &folder);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void reload();
    QString m_directory;
};

// The files of a folder.
class TFileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TFileListBox(QWidget *parent = nullptr);
    void SetDirectory(const QString &folder);
    QString Mask = QStringLiteral("*.*");

private:
    QString m_directory;
};

class TfrmGetDir : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGetDir(QWidget *parent = nullptr);

    TDriveComboBox *DriveComboBox1;
    TDirectoryListBox *DirectoryListBox1;
    TFileListBox *flbDir;
    QLineEdit *Edit1;
    QLabel *lblPath;
    QLineEdit *edtPath;
    QPushButton *Button1;
    QPushButton *Button2;

    // What a command sets before it shows the chooser.
    void SetStartFolder(const QString &folder);
    void ShowPathBox();
    void AppendCaption(const QString &text);
    // After OK: the chosen folder with a trailing separator (the path box's text when shown),
    // and the file name box.
    QString ChosenFolder() const;
    QString FileName() const;

    // "Εντάξει" takes the folder highlighted in the list, or a path typed into the file-name box.
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void directoryChanged(const QString &folder);
    // What the file-name box holds when it is a path (with a separator); empty otherwise.
    QFileInfo typedPath() const;
    // A folder path typed into the file-name box opens that folder; a path to a file opens its
    // folder and keeps the name. False when the text is no path.
    bool openTypedPath();
};

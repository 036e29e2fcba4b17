/*
 * Builds a plain-text report of the program's version, build, Qt library, operating system, locale
 * and working folders, and shows it in a modal dialog whose read-only text can be copied whole.
 * SystemInfoText gathers the lines; the dialog fills its text box from it once, at construction,
 * and sizes itself to the longest line.
 */
#include "fSystemInfo.h"

#include "ProsforaSuppl.h"
#include "RecoveryCopy.h"
#include "SupplCatalogue.h"
#include "VersionInfo.h"
#include "WorkFiles.h"

#include <QClipboard>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// An empty path becomes a placeholder word, so a folder that is not set still gives a readable
// line; any other path is shown with the platform's own separators.
QString native(const QString &path)
{
    return path.isEmpty() ? u"(κανένας)"_s : QDir::toNativeSeparators(path);
}

// Chosen at compile time. Clang is tested before GCC because Clang also defines __GNUC__ and would
// otherwise be reported as GCC.
QString compilerText()
{
#if defined(__clang__)
    return u"Clang "_s + QString::fromLatin1(__clang_version__).trimmed();
#elif defined(__GNUC__)
    return u"GCC %1.%2.%3"_s.arg(__GNUC__).arg(__GNUC_MINOR__).arg(__GNUC_PATCHLEVEL__);
#elif defined(_MSC_VER)
    return u"MSVC %1"_s.arg(_MSC_VER);
#else
    return u"άγνωστος μεταγλωττιστής"_s;
#endif
}

} // namespace

QString SystemInfoText()
{
    const QString version = FileVersionText();
    // The blank entry further down leaves an empty line between the program and system lines and
    // the folder lines.
    QStringList lines;
    lines << u"Πρόγραμμα προσφοράς προμηθευτή"_s
          << u"Έκδοση: "_s + (version.isEmpty() ? u"χωρίς αριθμό έκδοσης"_s : version)
          << u"Κατασκευή: %1, %2"_s.arg(compilerText(), QSysInfo::buildAbi())
          << u"Qt: %1 (κατασκευή με %2)"_s.arg(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR))
          << u"Λειτουργικό σύστημα: %1 (%2 %3, %4)"_s.arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(),
                                                           QSysInfo::kernelVersion(),
                                                           QSysInfo::currentCpuArchitecture())
          << u"Περιβάλλον εργασίας: %1"_s.arg(QGuiApplication::platformName())
          << u"Τοπικές ρυθμίσεις: %1"_s.arg(QLocale::system().name())
          << QString()
          << u"Φάκελος προγράμματος: "_s + native(QCoreApplication::applicationDirPath() + u'/')
          << u"Φάκελος αποθηκευμένων προσφορών: "_s + native(SavesFolder)
          << u"Αντίγραφα οικονομικών δισκετών: "_s + native(SavesFolderOikonomiki)
          << u"Αντίγραφα τεχνικών δισκετών: "_s + native(SavesFolderTexniki)
          << u"Αρχείο ειδών προμηθευτή: "_s + native(SupplDataPlace().file)
          << u"Αντίγραφα ανάκτησης: "_s + native(RecoveryRoot());
    // Joined with bare newlines and no trailing one, so the copied text ends on the last folder
    // line.
    return lines.join(u'\n');
}

TfrmSystemInfo::TfrmSystemInfo(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"frmSystemInfo"_s);
    setWindowTitle(u"Πληροφορίες συστήματος"_s);
    setModal(true);

    memInfo = new QPlainTextEdit(this);
    memInfo->setObjectName(u"memInfo"_s);
    memInfo->setReadOnly(true);
    memInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memInfo->setPlainText(SystemInfoText());

    btnCopy = new QPushButton(u"&Αντιγραφή όλων"_s, this);
    btnCopy->setObjectName(u"btnCopy"_s);
    btnClose = new QPushButton(u"&Κλείσιμο"_s, this);
    btnClose->setObjectName(u"btnClose"_s);
    btnClose->setDefault(true);
    connect(btnCopy, &QPushButton::clicked, this, &TfrmSystemInfo::CopyClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnCopy);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(memInfo, 1);
    layout->addLayout(buttons);

    // Wide enough for the longest line, as the screen allows (the window keeper sees to that).
    const QFontMetrics metrics(memInfo->font());
    // The text is measured in the text box's own font, so the width follows whatever font that
    // widget uses.
    int widest = 0;
    for (const QString &line : memInfo->toPlainText().split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // At least 520 pixels wide, plus 60 for frame and margins; for example, a widest line of 700
    // pixels gives 760. The height allows about 17 lines plus 80 pixels for the buttons.
    resize(std::max(520, widest + 60), metrics.lineSpacing() * 17 + 80);
}

void TfrmSystemInfo::CopyClick()
{
    // The clipboard pointer is tested before use. The button's text changes even when no clipboard
    // is returned.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(memInfo->toPlainText());
    btnCopy->setText(u"Αντιγράφηκαν"_s);
}

/*
 * Tests of program-wide pieces: RunGuarded's error box, errors escaping event handlers, the
 * version caption, the Greek texts for Qt's own widgets and locale, and the window icon. The test
 * program starts through TApplication, as main shows, so these check what that start installs.
 */
#include "Application.h"
#include "Errors.h"
#include "TestSupport.h"
#include "VersionInfo.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QIcon>
#include <QMessageBox>
#include <QPageSize>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ErrorBox, ShowsTheMessageOnceAndAbortIsSilent)
{
    TBoxCapture boxes;
    // RunGuarded returns false on any throw and true when the body returns.
    EXPECT_FALSE(RunGuarded([] { throw EDatabaseError(u"Δεν βρέθηκε το αρχείο"_s); }));
    EXPECT_FALSE(RunGuarded([] { throw std::runtime_error("disk full"); }));
    EXPECT_FALSE(RunGuarded([] { Abort(); }));
    EXPECT_TRUE(RunGuarded([] {}));
    // There are two boxes for three failures. The database error and the std::exception show their
    // texts, while Abort adds nothing.
    EXPECT_EQ(boxes.Errors, (QStringList{u"Δεν βρέθηκε το αρχείο"_s, u"disk full"_s}));
}

TEST(ErrorBox, ErrorsReachingTheEventLoopAreShown)
{
    TBoxCapture boxes;
    struct Thrower : QObject {
        bool event(QEvent *e) override
        {
            if (e->type() == QEvent::User)
                throw EDatabaseError(u"Σφάλμα"_s);
            if (e->type() == QEvent::User + 1)
                Abort();
            return QObject::event(e);
        }
    } receiver;
    QEvent first(QEvent::User);
    // sendEvent passes through the application object. A throw from the handler must be caught and
    // shown there, and the test goes on to the second event, whose Abort shows no box.
    QCoreApplication::sendEvent(&receiver, &first);
    QEvent second(QEvent::Type(QEvent::User + 1));
    QCoreApplication::sendEvent(&receiver, &second);
    EXPECT_EQ(boxes.Errors, QStringList{u"Σφάλμα"_s});
}

TEST(VersionCaption, IsVerAndFourNumbers)
{
    QString caption = u"unchanged"_s;
    // The caption is replaced rather than appended to: "unchanged" must be gone.
    GetVersionCaption(caption);
    EXPECT_TRUE(QRegularExpression(u"^ Ver \\d+\\.\\d+\\.\\d+\\.\\d+$"_s).match(caption).hasMatch()) << caption.toStdString();
    EXPECT_EQ(caption, u" Ver "_s + FileVersionText());
    // FileVersionText is the four dotted numbers after " Ver ", and this build reports 0.1.0.1.
    EXPECT_EQ(FileVersionText(), u"0.1.0.1"_s);
}

TEST(GreekTexts, QtsOwnButtonsAndCalendarSpeakGreek)
{
    // The test program starts through TApplication, as the program does.
    EXPECT_TRUE(InstallGreekTexts(QCoreApplication::instance()));
    QMessageBox box(QMessageBox::Question, u"t"_s, u"q"_s, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), u"&Ναι"_s);
    EXPECT_EQ(box.button(QMessageBox::No)->text(), u"Ό&χι"_s);
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), u"Εντάξει"_s);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), u"Άκυρο"_s);
    // Each lookup must match Qt's source text, context and disambiguation exactly, or the English
    // text comes back.
    EXPECT_EQ(QCoreApplication::translate("QPrintPreviewDialog", "Print Preview"), u"Προεπισκόπηση εκτύπωσης"_s);
    EXPECT_EQ(QCoreApplication::translate("QCupsJobWidget", "Job Control"), u"Έλεγχος εργασίας"_s);
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), u"Αναζήτηση σε:"_s);
    EXPECT_EQ(QCoreApplication::translate("QFileSystemModel", "Type", "All other platforms"), u"Τύπος"_s);
    EXPECT_EQ(QCoreApplication::translate("QCupsJobWidget", "None", "CUPS Banner page"), u"Καμία"_s);
    // Paper names reach the page-setup list through QPageSize itself; ISO names stay in Latin letters.
    EXPECT_EQ(QPageSize::name(QPageSize::EnvelopeC5), u"Φάκελος C5"_s);
    // Paper names other than ISO ones are translated and use a decimal comma, as in 7,25. A4 keeps
    // its name.
    EXPECT_EQ(QPageSize::name(QPageSize::ExecutiveStandard), u"Executive (7,25 x 10,5 in)"_s);
    EXPECT_EQ(QPageSize::name(QPageSize::A4), u"A4"_s);
    // The file dialog's source text carries the path first; a source without it never matches.
    EXPECT_TRUE(QCoreApplication::translate("QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.")
                    .startsWith(u"%1\nΟ φάκελος δεν βρέθηκε."_s));

    QCalendarWidget calendar;
    EXPECT_EQ(calendar.locale().language(), QLocale::Greek);
    // Month 3 is March: the long format gives the genitive "Μαρτίου" and the standalone form the
    // nominative "Μάρτιος".
    EXPECT_EQ(calendar.locale().monthName(3, QLocale::LongFormat), u"Μαρτίου"_s);
    EXPECT_EQ(calendar.locale().standaloneMonthName(3), u"Μάρτιος"_s);
}

TEST(ProgramIcon, EveryWindowCarriesItInThreeSizes)
{
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{48, 48}, {128, 128}, {256, 256}}));
    for (int size : {48, 128, 256})
        EXPECT_EQ(icon.pixmap(size).size(), QSize(size, size)) << size;
    QWidget window;
    // A new widget with no icon of its own shows the application's icon.
    EXPECT_FALSE(window.windowIcon().isNull());
}

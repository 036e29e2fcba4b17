#pragma once

// Windows open where they can be seen whole: within the screen's available area, wide enough for
// the columns they show, and message boxes wide enough for their title.

#include <QRect>
#include <QSize>

#include <initializer_list>

class QApplication;
class QString;
class QWidget;
class TwwDBGrid;

// The available area (without panels and docks) of the screen the widget is on, or of the
// primary screen.
QRect AvailableScreenArea(const QWidget *widget);

// Shrinks a window that would not fit the available area (its frame included) and moves it
// inside. Maximized and full-screen windows are left to the window manager.
void KeepWindowOnScreen(QWidget *window);

// Sizes a dialog that shows grids: at least its design size, wider when a grid's columns need it
// (extra: the dialog's width around the widest grid), never wider than the available area. The
// design size, or as much of it as the screen has, is the minimum.
void FitDialogToColumns(QWidget *dialog, const QSize &designSize, std::initializer_list<const TwwDBGrid *> grids,
                        int extra);

// The width a message box needs for its title to show whole in the title bar.
int TitleBarWidth(const QString &title);

// Once per application: every window is kept on the screen when it is shown, and every message
// box made wide enough for its title.
void InstallWindowKeeper(QApplication *app);

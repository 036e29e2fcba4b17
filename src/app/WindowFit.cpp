#include "WindowFit.h"

#include "DbGrid.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The frame a window manager adds around a window not shown yet (its size is unknown until then).
QSize frameAllowance(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    if (window->isVisible() && frame != inner)
        return frame.size() - inner.size();
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return {8, std::max(title, 24) + 8};
}

class TWindowKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!widget->isWindow() || (widget->windowFlags() & Qt::Popup) == Qt::Popup
            || widget->windowType() == Qt::ToolTip)
            return false;
        if (auto *box = qobject_cast<QMessageBox *>(widget))
            widenForTitle(box);
        else
            KeepWindowOnScreen(widget);
        return false;
    }

private:
    static void widenForTitle(QMessageBox *box)
    {
        // The box sizes itself to its text when shown; a spacer as wide as the title bar needs is
        // part of the text's room, so the title is not cut short.
        auto *grid = qobject_cast<QGridLayout *>(box->layout());
        const char *mark = "lyssorTitleSpacer";
        if (!grid || box->property(mark).toBool())
            return;
        box->setProperty(mark, true);
        const int width = std::min(TitleBarWidth(box->windowTitle()), AvailableScreenArea(box).width() - 40);
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
};

} // namespace

QRect AvailableScreenArea(const QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void KeepWindowOnScreen(QWidget *window)
{
    if (!window || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QRect room = AvailableScreenArea(window);
    const QSize frame = frameAllowance(window);
    const QSize most(std::max(1, room.width() - frame.width()), std::max(1, room.height() - frame.height()));
    const QSize minimum = window->minimumSize();
    if (minimum.width() > most.width() || minimum.height() > most.height())
        window->setMinimumSize(minimum.boundedTo(most));
    const QSize size = window->size().boundedTo(most);
    if (size != window->size())
        window->resize(size);
    // The frame's top-left corner inside the area, then as much of the window as fits.
    QPoint at = window->pos();
    const int right = room.x() + room.width() - (size.width() + frame.width());
    const int bottom = room.y() + room.height() - (size.height() + frame.height());
    at.setX(std::clamp(at.x(), room.x(), std::max(room.x(), right)));
    at.setY(std::clamp(at.y(), room.y(), std::max(room.y(), bottom)));
    if (at != window->pos())
        window->move(at);
}

void FitDialogToColumns(QWidget *dialog, const QSize &designSize, std::initializer_list<const TwwDBGrid *> grids,
                        int extra)
{
    int needed = designSize.width();
    for (const TwwDBGrid *grid : grids)
        needed = std::max(needed, grid->ColumnsWidth() + extra);
    const QRect room = AvailableScreenArea(dialog);
    const QSize frame = frameAllowance(dialog);
    const QSize most(room.width() - frame.width(), room.height() - frame.height());
    dialog->setMinimumSize(designSize.boundedTo(most));
    dialog->resize(QSize(needed, designSize.height()).boundedTo(most));
}

int TitleBarWidth(const QString &title)
{
    // Title bars use a bold face of about the application's size; the window's icon and its
    // buttons take about three title-bar heights.
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int buttons = 3 * std::max(24, metrics.height() + 10);
    return metrics.horizontalAdvance(title) + buttons + 32;
}

void InstallWindowKeeper(QApplication *app)
{
    if (!app || app->findChild<QObject *>(u"lyssorWindowKeeper"_s, Qt::FindDirectChildrenOnly))
        return;
    auto *keeper = new TWindowKeeper(app);
    keeper->setObjectName(u"lyssorWindowKeeper"_s);
    app->installEventFilter(keeper);
}

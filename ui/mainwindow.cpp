// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include "boardview.h"
#include "speech/accessible.h"
#include "speech/busgate.h"
#include "speech/words.h"
#include "commands.h"
#include "elements.h"
#include "helptext.h"
#include "keys.h"
#include "layout.h"
#include "pictures.h"
#include "toolbarbutton.h"
#include "game/checked.h"
#include "game/clock.h"
#include "game/state.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QShortcut>
#include <QToolBar>

#include <cstdio>
#include <cstdlib>

namespace tarmelon {

MainWindow::MainWindow()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    // Before any part of the window meets a screen reader.
    QAccessible::installFactory(AccessibleFactory);
    GuardAccessibilityBus();
    WatchKeys();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Тармелон"));
    setWindowIcon(ProgramIcon());
    setFont(WindowFont());
    setFixedSize(layout::Form1);

    // Children are stacked in creation order, the last on top: the title
    // screen lies beneath the panels, the panels beneath the toolbar.
    BuildTitleScreen();
    BuildHelpPanel();
    BuildBoardPanel();
    BuildRecordsPanel();
    BuildToolbar();

    // The standard game keys, wherever the focus is; a box that is open
    // holds the keyboard, so they do nothing then.
    AddShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), 1);
    AddShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), 2);
    AddShortcut(QKeySequence(Qt::Key_F1), 3);
    AddShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), 4);

    AfterEachHandler([this] {
        if (panelNews_)
            AnnouncePanel();
    });

    clock_ = new QTimer(this);
    clock_->setObjectName(QStringLiteral("Timer1"));
    clock_->setInterval(0);
    connect(clock_, &QTimer::timeout, this, [] { RunHandler(ClockTick); });
}

void MainWindow::BuildTitleScreen()
{
    Picture(this, QStringLiteral("Image2"), LoadPicture(QStringLiteral("title")), layout::Image2);
    Picture(this, QStringLiteral("Image4"), LoadPicture(QStringLiteral("logo")), layout::Image4);
    TextLabel(this, QStringLiteral("Label7"), QStringLiteral("(2004 г.)  tarmelon.example.org"),
              layout::Label7, BoldFont(), Qt::AlignCenter, false);
    TextLabel(this, QStringLiteral("Label6"), QStringLiteral("Программу сделал Т. Мелонов"),
              layout::Label6, BoldFont(), Qt::AlignCenter, false);
}

void MainWindow::BuildHelpPanel()
{
    QFrame *panel = PanelFrame(this, QStringLiteral("Frame3"), layout::Frame3);
    panel->setAccessibleName(QStringLiteral("Справка"));
    panels_[static_cast<std::size_t>(Panel::Help)] = panel;
    // QLabel draws a lone CR as a glyph; the line breaks are the same.
    QString shown = HelpText;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QLabel *help = TextLabel(panel, QStringLiteral("Label5"), shown, layout::Label5,
                             WindowFont(), Qt::AlignLeft | Qt::AlignTop, false);
    help->setWordWrap(true);
}

void MainWindow::BuildBoardPanel()
{
    QFrame *panel = PanelFrame(this, QStringLiteral("Frame1"), layout::Frame1);
    panel->setAccessibleName(QStringLiteral("Поле"));
    panels_[static_cast<std::size_t>(Panel::Board)] = panel;
    board_ = new BoardView(panel);
    const QColor colours[2] = {QColor(128, 0, 0), QColor(0, 0, 128)};
    for (int k = 0; k < 2; ++k) {
        QLabel *counter = TextLabel(panel, layout::Name("Label1", k), QStringLiteral("Label1"),
                                    layout::Label1[k], BoldFont(), Qt::AlignCenter, true, true);
        QPalette palette = counter->palette();
        palette.setColor(QPalette::Window, colours[k]);
        palette.setColor(QPalette::WindowText, Qt::white);
        counter->setPalette(palette);
        counter->setAutoFillBackground(true);
        counters_[static_cast<std::size_t>(k)] = counter;
    }
    seconds_ = TextLabel(panel, QStringLiteral("Label2"), QStringLiteral("0"), layout::Label2, BoldFont(),
                         Qt::AlignCenter, true);
}

void MainWindow::BuildRecordsPanel()
{
    QFrame *panel = PanelFrame(this, QStringLiteral("Frame2"), layout::Frame2);
    panel->setAccessibleName(QStringLiteral("Рекорды"));
    panels_[static_cast<std::size_t>(Panel::Records)] = panel;
    QFont first = WindowFont();
    first.setBold(true);
    first.setUnderline(true);
    const QString none = QStringLiteral("---");
    for (int row = 0; row < 10; ++row) {
        const QFont font = row == 0 ? first : WindowFont();
        const auto k = static_cast<std::size_t>(row);
        names_[k] = TextLabel(panel, layout::Name("Label3", row), none, layout::Label3(row), font,
                              Qt::AlignLeft | Qt::AlignVCenter, false);
        scores_[k] = TextLabel(panel, layout::Name("Label4", row), none, layout::Label4(row), font,
                               Qt::AlignLeft | Qt::AlignVCenter, false);
    }
    PanelFrame(panel, QStringLiteral("Frame4"), layout::Frame4);
}

void MainWindow::BuildToolbar()
{
    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("Toolbar1"));
    toolbar->setGeometry(layout::Toolbar1);
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    const char *const pictures[] = {"toolbar/game", "toolbar/records", "toolbar/help", "toolbar/exit"};
    const QString captions[] = {QStringLiteral("Игра  "), QStringLiteral("Рекорды  "),
                                QStringLiteral("Справка  "), QStringLiteral("Выход  ")};
    for (int k = 0; k < 4; ++k) {
        // Buttons of their own rather than actions: an action's text loses
        // the captions' trailing blanks.
        // Named by the index the toolbar reports: Toolbar1_1 is the game button.
        auto *button = new ToolbarButton(layout::Name("Toolbar1", k + 1),
                                         LoadPicture(QString::fromLatin1(pictures[k])), captions[k],
                                         toolbar);
        toolbar->addWidget(button);
        // A button that holds the focus since start-up may still be clicked.
        connect(button, &QToolButton::clicked, this,
                [this, k, button] { RunCommand(k + 1, button->Pointed()); });
        buttons_[static_cast<std::size_t>(k)] = button;
    }
    // Tab goes through the four buttons, then to the board.
    for (std::size_t k = 0; k + 1 < buttons_.size(); ++k)
        setTabOrder(buttons_[k], buttons_[k + 1]);
    setTabOrder(buttons_.back(), board_);
}

void MainWindow::AddShortcut(const QKeySequence &keys, int button)
{
    auto *shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, this, [this, button] { RunCommand(button, false); });
}

void MainWindow::RunCommand(int button, bool pointing)
{
    // While a box of the game is open it alone answers: a button pressed
    // through the accessibility bus would start a second records step, or
    // lose the win waiting behind the box.
    if (QApplication::activeModalWidget())
        return;
    RunHandler([button] { ToolbarClick(button); });
    if (button == 1 && board_->isVisible() && !ProgramEnding())
        board_->TakeFocus(pointing);
}

void MainWindow::SetCellPicture(int i, int value) { board_->SetCellPicture(i, value); }
void MainWindow::SetCellToolTip(int i, const QString &text) { board_->SetCellToolTip(i, text); }
int MainWindow::CellLeft(int i) const { return board_->CellPlace(i).x(); }
int MainWindow::CellTop(int i) const { return board_->CellPlace(i).y(); }
void MainWindow::SetMarkerPlace(int left, int top) { board_->SetMarkerPlace({left, top}); }
void MainWindow::SetMarkerVisible(bool visible) { board_->SetMarkerVisible(visible); }

void MainWindow::SetCounterText(int index, const QString &text)
{
    QLabel *counter = counters_[Subscript(index, 0, 1)];
    counter->setText(text);
    counter->setAccessibleName((index == 0 ? QStringLiteral("Красных сфер: ") : QStringLiteral("Синих сфер: ")) + text);
}

void MainWindow::SetSecondsText(const QString &text)
{
    seconds_->setText(text);
    seconds_->setAccessibleName(QStringLiteral("Секунды: ") + text);
}

void MainWindow::SetRecordNameText(int row, const QString &text)
{
    names_[Subscript(row, 0, 9)]->setText(text);
}

void MainWindow::SetRecordScoreText(int row, const QString &text)
{
    scores_[Subscript(row, 0, 9)]->setText(text);
}

void MainWindow::SetPanelVisible(Panel which, bool visible)
{
    QFrame *panel = panels_[Subscript(static_cast<int>(which), 0, 2)];
    // Every command that shows a panel says which, also when it shows
    // already: once the handler has filled it in (a records step waits for
    // the name box) and the window is active again.
    if (visible)
        panelNews_ = true;
    panel->setVisible(visible);
}

void MainWindow::SetClockInterval(int milliseconds)
{
    if (milliseconds <= 0)
        clock_->stop();
    else
        clock_->start(milliseconds);
}

void MainWindow::AnnouncePanel()
{
    QTimer::singleShot(0, this, [this] {
        if (!panelNews_ || !isActiveWindow() || HandlerRunning())
            return;
        panelNews_ = false;
        if (board_->isVisible())
            return board_->Tell(SpokenCounts());
        for (QFrame *panel : panels_)
            if (panel->isVisible()) {
                const bool records = panel == panels_[static_cast<std::size_t>(Panel::Records)];
                const QString words = records ? SpokenRecords(panel) : QString();
                panel->setAccessibleDescription(words);
                ReadOut(panel, SpokenPanel(panel->accessibleName(), words));
            }
    });
}

void MainWindow::EndProgram(int status)
{
    if (status != 0) {
        // After a run-time error nothing more of the program may run, not even
        // the rest of a handler waiting under a modal box.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    clock_->stop();
    hide();
    QCoreApplication::exit(0);
}

void MainWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && panelNews_ && !HandlerRunning())
        AnnouncePanel();
    // The window has one size. Qt's own title bar on Wayland (GNOME, weston)
    // has a maximise button whatever the window's size, and some desktops
    // maximise a fixed-size window all the same, moving it to their corner
    // (sway and openbox make it fullscreen): the request is taken back once
    // the desktop has granted it and the window has shown the new state,
    // which puts the window back where it was. Taken back sooner, before the
    // frame that acknowledges it, GNOME can leave the window in the corner.
    if (event->type() == QEvent::WindowStateChange && (windowState() & OneSize)) {
        oneSizeLost_ = true;
        update();
        // Should no frame follow, all the same.
        QTimer::singleShot(500, this, [this] { TakeBackOneSize(); });
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing the window ends the program at once, without a question, and
    // no handler runs after it.
    SetProgramEnding(true);
    clock_->stop();
    event->accept();
    QCoreApplication::exit(0);
}

} // namespace tarmelon

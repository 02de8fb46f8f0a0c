// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Form1: the game's one fixed-size window, laid out element by element in
// pixels, and the game's window interface.

#include "game/window.h"

#include <QTimer>
#include <QWidget>

#include <array>

class QFrame;
class QInputDialog;
class QLabel;

namespace tarmelon {

class BoardView;
class ToolbarButton;

class MainWindow : public QWidget, public Window {
public:
    MainWindow();
    ~MainWindow() override;

    // Window
    void SetCellPicture(int cell, int value) override;
    void SetCellToolTip(int cell, const QString &text) override;
    int CellLeft(int cell) const override;
    int CellTop(int cell) const override;
    void SetMarkerPlace(int left, int top) override;
    void SetMarkerVisible(bool visible) override;
    void SetCounterText(int index, const QString &text) override;
    void SetSecondsText(const QString &text) override;
    void SetRecordNameText(int row, const QString &text) override;
    void SetRecordScoreText(int row, const QString &text) override;
    void SetPanelVisible(Panel panel, bool visible) override;
    void SetClockInterval(int milliseconds) override;
    Box::Button MessageBox(const QString &text, const QString &title, unsigned buttons,
                           Box::Icon icon) override;
    QString InputBox(const QString &prompt, const QString &title,
                     const QString &defaultText) override;
    void EndProgram(int status) override;

    // SIGTERM, SIGHUP and SIGINT (a logout) end the game as closing the
    // window does, but a won game's name box first takes the name typed so
    // far, and its time is entered.
    void EndOnSignals();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    static constexpr Qt::WindowStates OneSize = Qt::WindowMaximized | Qt::WindowFullScreen;
    void TakeBackOneSize();
    void BuildTitleScreen();
    void BuildHelpPanel();
    void BuildBoardPanel();
    void BuildRecordsPanel();
    void BuildToolbar();
    void AddShortcut(const QKeySequence &keys, int button);
    // A new game hands the board the focus, framed unless the mouse started it.
    void RunCommand(int button, bool pointing);
    // Tells a screen reader which panel is shown, as soon as no handler runs
    // and the window is active: after a box, not while it is still open.
    void AnnouncePanel();
    void EndOnRequest();
    // Qt ends the program with exit() when it loses the display (the X
    // server gone, "The X11 connection broke"), wherever the program stands:
    // a handler waiting under the name box would never go on. At such an
    // exit the won time is entered under the name typed so far, as for a
    // logout. Called as the name box opens.
    void KeepWinAtExit();

    std::array<ToolbarButton *, 4> buttons_{};
    std::array<QFrame *, 3> panels_{}; // Frame1 board, Frame2 records, Frame3 help
    BoardView *board_ = nullptr;
    std::array<QLabel *, 2> counters_{};
    QLabel *seconds_ = nullptr;
    std::array<QLabel *, 10> names_{};
    std::array<QLabel *, 10> scores_{};
    QTimer *clock_ = nullptr; // Timer1
    bool panelNews_ = false;
    // A maximised or fullscreen state the desktop granted, to be taken back
    // once the window has shown it.
    bool oneSizeLost_ = false;
    QInputDialog *nameBox_ = nullptr; // while open
};

} // namespace tarmelon

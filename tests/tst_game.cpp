// SPDX-License-Identifier: GPL-3.0-or-later
// The game core through a scripted window: cells and counters, moves,
// dealing and spawning, victory, the clock, and the shell's commands.

#include "scriptedwindow.h"

#include "game/checked.h"
#include "game/clock.h"
#include "game/moves.h"
#include "ui/commands.h"

#include <QTemporaryDir>
#include <QTest>

#include <random>

using namespace tarmelon;
using namespace tarmelon::test;

class GameTest : public QObject {
    Q_OBJECT
    // Red spheres only, cells 10 and 20 among them, cell 33 empty; tests put what they need over it.
    static constexpr const char *FewSpheres = R"(r1 .. .. .. .. .. .. ..
                                                 .. .. r3 .. .. .. .. ..
                                                 .. .. .. .. r4 .. .. ..
                                                 .. .. .. .. .. .. r6 ..
                                                 .. .. .. .. .. .. .. ..
                                                 .. .. .. .. .. .. .. ..
                                                 .. .. .. .. .. .. .. ..
                                                 .. .. .. .. .. .. .. r4)";
    struct Click { int state, cell, after; bool changes; }; // select states before and after, the board changed
    struct Win { int seconds; QString tickIn, stored; }; // tickIn: the box open at a clock tick
    ScriptedWindow window;
    ScriptedGenerator generator{7};
    QTemporaryDir dir;

    // What the player sees that disagrees with the game state; nothing when all agrees.
    QString outOfStep() const
    {
        int red = 0, blue = 0;
        for (int i = 0; i < CellCount; ++i) {
            red += IsRed(Game.Board[i]), blue += IsBlue(Game.Board[i]);
            if (window.cellPicture[i] != Game.Board[i] || window.cellToolTip[i] != CellWords(Game.Board[i]))
                return QString("cell %1").arg(i);
        }
        if (red != Game.RedCount || blue != Game.BlueCount)
            return "counters";
        if (window.counter != std::array{QString::number(red), QString::number(blue)})
            return "counter labels";
        if (window.markerVisible != (Game.SelectState == OneSelected))
            return "marker shown or hidden";
        if (window.markerVisible && std::pair(window.markerLeft, window.markerTop) != window.Place(Game.FirstCell))
            return "marker place";
        return {};
    }

private slots:
    void init()
    {
        ResetGame(window = ScriptedWindow(), dir.path());
        generator = ScriptedGenerator(7);
        SetGenerator(&generator);
        SetProgramEnding(false);
    }

    void setCellAndRandomClicksKeepTheWindowInStep()
    {
        // value set, tooltip; the same value twice counts once; other spheres stand elsewhere throughout.
        const std::pair<int, const char *> steps[] = {{5, "кр. < 5 >"}, {12, "син. < 3 >"}, {12, "син. < 3 >"},
                                                      {0, ""}, {9, "кр. < 9 >"}, {10, "син. < 1 >"}};
        SetBoard(FewSpheres);
        for (auto [value, tip] : steps) {
            SetCell(20, value);
            QCOMPARE(window.cellToolTip[20], QString::fromUtf8(tip));
            QCOMPARE(outOfStep(), QString());
        }
        QVERIFY_THROWS_EXCEPTION(RunTimeError, SetCell(64, 1));
        QVERIFY_THROWS_EXCEPTION(RunTimeError, SetCell(20, 19));
        std::mt19937 clicks(2026);
        for (int k = 0; k < 10000; ++k) {
            if (k % 500 == 0)
                NewGame();
            CellClick(int(clicks() % CellCount));
            QVERIFY2(outOfStep().isEmpty(), qPrintable(QString("click %1: %2").arg(k).arg(outOfStep())));
        }
    }

    void workedMoves_data()
    {
        QTest::addColumn<QString>("move"); // first, second, result
        // Each row is named by its move, as the table of combinations gives it.
        for (const char *move : {"r3 r4 r7", "r4 r5 r9", "b4 b5 b9", "r5 r5 b1", "r5 r7 b3", "r9 r9 b9", "b3 b4 b7",
                                 "b5 b7 r3", "r5 b3 r2", "r2 b3 b1", "b2 r6 r4", "r6 b2 r4", "b7 r3 b4", "r4 b4 ..",
                                 "b9 r9 .."})
            QTest::newRow(move) << move;
    }
    void workedMoves()
    {
        QFETCH(QString, move);
        const int first = Value(move.section(' ', 0, 0)), second = Value(move.section(' ', 1, 1)),
                  result = Value(move.section(' ', 2, 2));
        // Other spheres keep the board from emptying; red 7s spawn where they cannot hide the result.
        SetBoard(FewSpheres);
        SetCell(10, first), SetCell(20, second);
        generator.Place(40, 7), generator.Place(41, 7), generator.Place(42, 7);
        CellClick(10);
        window.cellWrites.clear();
        CellClick(20);
        // The first cell is emptied before the result is written.
        QCOMPARE(window.cellWrites.mid(0, 2), (QList<std::pair<int, int>>{{10, 0}, {20, result}}));
        QCOMPARE(SpheresOnBoard(), !result ? 3 : IsBlue(first) == IsBlue(second) ? 5 : 7); // 1 or 3 spawned
        QVERIFY(window.dialogs.isEmpty()); // spheres are left: no victory
        QCOMPARE(outOfStep(), QString());
    }

    void aClickActsByTheSelectState_data()
    {
        // The selected sphere, if any, is cell 10; cell 20 holds another, cell 33 is empty.
        QTest::addColumn<Click>("click");
        QTest::newRow("nothing selected, an empty cell: nothing") << Click{0, 33, 0, false};
        QTest::newRow("nothing selected, a sphere: selected") << Click{0, 20, 1, false};
        QTest::newRow("one selected, an empty cell: dropped") << Click{1, 33, 0, false};
        QTest::newRow("one selected, itself again: kept") << Click{1, 10, 1, false};
        QTest::newRow("one selected, another sphere: combined") << Click{1, 20, 0, true};
        QTest::newRow("game won, an empty cell: cleared") << Click{5, 33, 0, false};
        QTest::newRow("game won, a sphere: nothing") << Click{5, 20, 5, false};
    }
    void aClickActsByTheSelectState()
    {
        QFETCH(Click, click);
        SetBoard(FewSpheres);
        Game.SelectState = std::uint8_t(click.state), Game.FirstCell = 10, Game.FirstValue = 3;
        window.markerVisible = click.state != 0;
        const auto before = Game.Board;
        CellClick(click.cell);
        QCOMPARE(std::pair(int(Game.SelectState), Game.Board != before), std::pair(click.after, click.changes));
        QCOMPARE(window.markerVisible, click.after != 0);
    }

    void newGameDealsAfreshAndTheClockReplacesItPast5000Seconds()
    {
        ShowHelp();
        InitialSpheres = 2;
        generator.Place(5, 18);               // blue 9 in cell 5
        generator.script.push_back(5.5 / 64); // cell 5 again: taken, draw again
        generator.Place(6, 1);
        NewGame();
        QCOMPARE(std::pair(int(Game.Board[5]), int(Game.Board[6])), std::pair(18, 1));
        QCOMPARE(generator.draws, 5); // the cell is drawn before the value
        InitialSpheres = 24;
        Game.SelectState = OneSelected;
        ClockTick();
        NewGame();
        QCOMPARE(SpheresOnBoard(), 24);
        QCOMPARE(outOfStep(), QString());
        QCOMPARE(std::tuple(window.seconds, window.shownPanel(), window.clockInterval),
                 std::tuple(QString("0"), 1, 1000));
        QCOMPARE(generator.reseeds, 2); // re-seeded at every new game
        Game.ElapsedSeconds = 4999;
        const auto before = Game.Board;
        generator.SetSeed(99); // the same seed would deal the same board
        ClockTick();
        QCOMPARE(std::pair(window.seconds, Game.Board), std::pair(QString("5000"), before));
        ClockTick(); // 5001: a fresh game
        QCOMPARE(std::pair(window.seconds, Game.Board != before), std::pair(QString("0"), true));
    }

    void spawningStopsAtAFullBoard()
    {
        // Full but for cell 60: an absorption of cell 0 into 1 frees a cell and asks for three; two fit.
        SetBoard("r5 b3 " + QString("r1 ").repeated(58) + ".. r1 r1 r1");
        CellClick(0);
        CellClick(1);
        QCOMPARE(Game.RedCount + Game.BlueCount, 64);
        QCOMPARE(outOfStep(), QString());
    }

    void theLastPairWinsIntoTheRecords_data()
    {
        QTest::addColumn<Win>("win");
        QTest::newRow("5001 s in the victory box: the win stands") << Win{5000, "message", "5001"};
        QTest::newRow("5001 s in the name box: the win stands") << Win{5000, "input", "5000"};
        QTest::newRow("the top of the count: no overflow, no place") << Win{32767, "message", ""};
    }
    void theLastPairWinsIntoTheRecords()
    {
        QFETCH(Win, win);
        recordfile::Places10 places; // every place 32767 s: any time gets in
        places.fill({32767, "Зарвел"});
        recordfile::Update(recordfile::ReadFile(RecordsPath()),
                           [&](const QByteArray &) { return recordfile::EncodePlaces(places, {}); });
        NewGame();
        SetBoard(QString(".. ").repeated(8) + "r7 b7" + QString(" ..").repeated(54)); // cells 8 and 9
        Game.ElapsedSeconds = std::int16_t(win.seconds);
        window.inputs = {"Победитель"};
        QList<std::tuple<int, int, bool>> seen; // panel, clock, marker at each box
        window.onDialog = [&](const Dialog &d) {
            seen << std::tuple(window.shownPanel(), window.clockInterval, window.markerVisible);
            if (d.kind == win.tickIn)
                ClockTick();
        };
        CellClick(8);
        CellClick(9);
        const Dialog victory = window.dialogs.value(0); // empty when not shown
        QCOMPARE(std::tuple(victory.text, victory.title, victory.icon),
                 std::tuple(QString("Все сферы удалены"), QString("Победа!"), Box::Warning));
        // The message on the board, the clock running and the marker shown; the records, the clock stopped, after it.
        QList<std::tuple<int, int, bool>> expected{{1, 1000, true}};
        if (!win.stored.isEmpty())
            expected.append({2, 0, true});
        QCOMPARE(seen, expected);
        QCOMPARE(std::pair(window.recordName[0], window.recordScore[0]),
                 win.stored.isEmpty() ? std::pair(QString("Зарвел"), QString("32767"))
                                      : std::pair(QString("Победитель"), win.stored));
        QCOMPARE(outOfStep(), QString());
    }

    void commandsShowTheirPanelAloneAndTheProgramEndsByExitOrARunTimeError()
    {
        QDir::setCurrent(dir.path());
        Main();
        KeepRecordsIn("/proc/tarmelon"); // no folder can be made there: warned, the records stay where they were
        QCOMPARE(std::tuple(int(InitialSpheres), DataDir, int(window.dialogs.size())), std::tuple(24, dir.path(), 1));
        window.answers = QList<Box::Button>(5, Box::No); // five exit questions, each leaving no panel shown
        // Each after each; only the records stop the clock a game started, not the help or the exit question.
        for (int command : {1, 1, 2, 1, 3, 1, 4, 2, 2, 3, 2, 4, 3, 3, 4, 4, 1, 4}) {
            const int clock = command == 1 ? 1000 : command == 2 ? 0 : window.clockInterval;
            ToolbarClick(command);
            QCOMPARE(std::pair(window.shownPanel(), window.clockInterval), std::pair(command % 4, clock));
        }
        const Dialog question = window.dialogs.last();
        QCOMPARE(std::tuple(question.text, question.title, question.buttons, question.icon, window.endedWith),
                 std::tuple(QString("Вы уверены?"), QString("ВЫХОД"), unsigned(Box::Yes | Box::No), Box::Question, -1));
        RunHandler([] { ToolbarClick(4); }); // answered Yes
        QCOMPARE(window.endedWith, 0);
        bool ran = false; // once ending, no handler runs
        RunHandler([&] { ran = true; });
        QVERIFY(!ran);
        for (int number : {6, 9}) { // a run-time error shows its box and ends with its number
            SetProgramEnding(false);
            RunHandler([number] { number == 6 ? void(ToByte(300)) : void(Subscript(64, 0, 63)); });
            QVERIFY(window.dialogs.last().text.contains(QString::number(number)));
            QCOMPARE(std::pair(window.dialogs.last().icon, window.endedWith), std::pair(Box::Critical, number));
        }
    }
};

QTEST_GUILESS_MAIN(GameTest)
#include "tst_game.moc"

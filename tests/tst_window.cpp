// SPDX-License-Identifier: GPL-3.0-or-later
// The real window on the offscreen platform: what each panel covers, how the board stacks and takes clicks and
// keys, the dialogs' own texts, and the ways the program ends; the pictures at this run's scale.

#include "scriptedwindow.h"

#include "ui/application.h"
#include "ui/boardview.h"
#include "ui/commands.h"
#include "ui/desktopstyle.h"
#include "ui/elements.h"
#include "ui/keys.h"
#include "ui/layout.h"
#include "ui/mainwindow.h"
#include "ui/pictures.h"
#include "ui/speech/accessible.h"
#include "ui/speech/words.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDirIterator>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include <cmath>
#include <csignal>
#include <tuple>

using namespace tarmelon;

class WindowTest : public QObject {
    Q_OBJECT
    MainWindow *window = nullptr;
    QTemporaryDir dir;
    test::ScriptedGenerator generator{5};

    template <typename T = QWidget> T *find(const QString &name) const { return window->findChild<T *>(name); }
    // Where an element's middle shows in the window.
    QPoint middle(const QString &name) const { return find(name)->mapTo(window, find(name)->rect().center()); }
    // Not a Q_OBJECT, which findChild insists on since Qt 6.8.
    BoardView *board() const { return dynamic_cast<BoardView *>(find("board")); }
    // Whether element `name`, or one inside it, is what shows at a point.
    bool showsAt(const QString &name, QPoint at) const
    {
        QWidget *top = window->childAt(at), *widget = find(name);
        return widget && (top == widget || widget->isAncestorOf(top));
    }
    // The buttons' texts of the box that `open` shows, which Escape answers.
    static QStringList boxButtons(const std::function<void()> &open)
    {
        QStringList buttons;
        QTimer::singleShot(0, [&buttons] {
            for (auto *button : QApplication::activeModalWidget()->findChildren<QAbstractButton *>())
                buttons << button->text().remove('&');
            QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
        });
        open();
        return buttons;
    }

private slots:
    void initTestCase()
    {
        SetUpApplication(*qApp);
        QDir::setCurrent(dir.path());
        SetGenerator(&generator);
    }
    // Each test has a window of its own, as the program starts it.
    void init()
    {
        window = new MainWindow;
        SetWindow(window);
        SetProgramEnding(false);
        Main();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    void cleanup() { delete window; }

    void panelsCoverWhatTheLayoutSays()
    {
        QCOMPARE(window->minimumSize(), window->maximumSize());
        const QPoint logo = middle("Image4"), title = middle("Image2"), corner = find("Image2")->geometry().topLeft();
        QVERIFY(showsAt("Image4", logo) && showsAt("Image2", title));
        RunHandler([] { ToolbarClick(3); });
        QVERIFY(showsAt("Frame3", logo) && showsAt("Image2", title));
        auto *help = find<QLabel>("Label5"); // the whole help text fits
        QVERIFY(help->heightForWidth(help->width()) <= help->height());
        RunHandler([] { ToolbarClick(2); });
        // The panel paints over the logo, not just lies above it.
        const QImage shown = window->grab().toImage();
        QCOMPARE(shown.pixelColor((QPointF(logo) * shown.devicePixelRatio()).toPoint()),
                 find("Frame2")->palette().color(QPalette::Window));
        QVERIFY(showsAt("Image2", corner + QPoint(PictureBorder, PictureBorder))); // beside the records panel
        RunHandler([] { ToolbarClick(1); });
        for (QPoint p : {logo, title, find("Image2")->geometry().bottomLeft()})
            QVERIFY(showsAt("Frame1", p));
    }

    void cellsStackTakeClicksPressesAndKeysAndTheMarkerSwallowsItsClicks()
    {
        // Игра pressed with the mouse while it holds the focus since start-up: no frame.
        QVERIFY(find("Toolbar1_1")->hasFocus());
        QTest::mouseClick(find("Toolbar1_1"), Qt::LeftButton);
        QVERIFY(board()->hasFocus());
        QVERIFY(!board()->FocusFrameShown());
        // In the overlaps the higher-numbered cells are in front: their
        // pictures show, not the lower ones' borders, and they take a click.
        const QImage shown = board()->grab().toImage();
        const auto pixel = [&](int i, int x, int y) {
            return shown.pixel((board()->CellRect(i).topLeft() + QPoint(x, y)) * shown.devicePixelRatio());
        };
        QCOMPARE(std::pair(pixel(1, PictureBorder, 32), pixel(8, 32, PictureBorder)),
                 std::pair(pixel(0, PictureBorder, 32), pixel(0, 32, PictureBorder)));
        int empty = BoardSide + 1; // where a click only moves the focus cell
        while (Game.Board[empty] || empty % BoardSide == 0)
            ++empty;
        QTest::mouseClick(board(), Qt::LeftButton, {}, board()->CellRect(empty).topLeft() + QPoint(1, 1));
        QCOMPARE(board()->FocusCell(), empty);
        const int sphere = int(std::ranges::find_if(Game.Board, std::identity()) - Game.Board.begin());
        const QRect place = board()->CellRect(sphere);
        QTest::mouseClick(board(), Qt::LeftButton, {}, place.center());
        // A click on the marker changes nothing, not even the focus cell a key moved; nor does one on the
        // selected cell where the marker leaves it free, below it.
        const auto before = Game.Board;
        QTest::keyClick(board(), sphere ? Qt::Key_Home : Qt::Key_End, Qt::ControlModifier);
        const int focus = board()->FocusCell();
        QTest::mouseClick(board(), Qt::LeftButton, {}, place.center());
        QCOMPARE(std::pair(board()->FocusCell(), board()->FocusFrameShown()), std::pair(focus, true));
        QTest::mouseClick(board(), Qt::LeftButton, {}, place.topLeft() + QPoint(layout::Pitch / 2, layout::Pitch - 1));
        QCOMPARE(board()->FocusCell(), sphere);
        QCOMPARE(std::pair(int(Game.SelectState), Game.Board), std::pair(int(OneSelected), before));
        QVERIFY(!board()->FocusFrameShown()); // a mouse player sees no frame
        // On a cell of column 0 the marker leaves the board's edge, the cell's border, as it was.
        const QRect edge(board()->CellRect(8).topLeft(), QSize(PictureBorder, layout::Pitch));
        const QImage plain = board()->grab(edge).toImage();
        window->SetMarkerPlace(window->CellLeft(8), window->CellTop(8));
        QCOMPARE(board()->grab(edge).toImage(), plain);
        // A cell's press, as a screen reader sends it, clicks it; its name tells what it holds, and the selection.
        ClearSelection();
        QAccessibleInterface *cell = QAccessible::queryAccessibleInterface(board())->child(sphere);
        QCOMPARE(cell->text(QAccessible::Name), SpokenCell(Game.Board[sphere], false));
        cell->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(std::pair(int(Game.SelectState), int(Game.FirstCell)), std::pair(int(OneSelected), sphere));
        QVERIFY(cell->text(QAccessible::Name).endsWith(", выбрана"));
        // A move's news and both counters follow the focus cell's name where Orca 43 shows no description (Qt
        // 6.4), and go once the focus moves on.
        const int other = int(std::find_if(Game.Board.begin() + sphere + 1, Game.Board.end(), std::identity())
                              - Game.Board.begin());
        QAccessibleInterface *second = QAccessible::queryAccessibleInterface(board())->child(other);
        second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        const QString told = second->text(QAccessible::Name), bare = SpokenCell(Game.Board[other], false);
        QCOMPARE(told, NewsInName ? bare + ". " + told.mid(bare.size() + 2) : bare);
        QCOMPARE(told.contains(QString("Красных %1, синих %2").arg(Game.RedCount).arg(Game.BlueCount)), NewsInName);
        QVERIFY(second->text(QAccessible::Description).isEmpty());
        QTest::keyClick(board(), other % BoardSide ? Qt::Key_Left : Qt::Key_Right);
        QCOMPARE(second->text(QAccessible::Name), bare);
        // The keys move the focus cell and show its frame: from, key, modifiers, to.
        const std::tuple<int, Qt::Key, Qt::KeyboardModifiers, int> rows[] = {
            {8, Qt::Key_Left, {}, 8}, {15, Qt::Key_Right, {}, 15}, {3, Qt::Key_Up, {}, 3},
            {60, Qt::Key_Down, {}, 60}, {9, Qt::Key_Right, {}, 10}, {9, Qt::Key_Down, {}, 17},
            {21, Qt::Key_Home, {}, 16}, {21, Qt::Key_End, {}, 23}, {21, Qt::Key_Home, Qt::ControlModifier, 0},
            {21, Qt::Key_End, Qt::ControlModifier, 63}, {21, Qt::Key_PageUp, {}, 5}, {21, Qt::Key_PageDown, {}, 61}};
        for (auto [from, key, modifiers, to] : rows) {
            board()->SetFocusCell(from);
            QTest::keyClick(board(), key, modifiers);
            QCOMPARE(board()->FocusCell(), to);
            QVERIFY(board()->FocusFrameShown());
        }
    }

    void keysWorkFromAnyElementAndBoxesSpeakRussian()
    {
        find("Toolbar1_2")->setFocus();
        QTest::keySequence(window, QKeySequence(Qt::Key_F1));
        QVERIFY(find("Frame3")->isVisible());
        QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_H));
        QTest::keyClick(find("Toolbar1_3"), Qt::Key_Return); // Enter presses a button
        QVERIFY(find("Frame2")->isHidden() && find("Frame3")->isVisible());
        // Tab goes through the four buttons to the board.
        QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_N));
        find("Toolbar1_1")->setFocus();
        for (const char *next : {"Toolbar1_2", "Toolbar1_3", "Toolbar1_4", "board"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(find(next)->hasFocus());
        }
        // Ctrl+Q asks; Escape answers No. Buttons pressed meanwhile by another route than the mouse or the keys,
        // as a screen reader presses them, wait for the box: the game stays, its panel the only one.
        const auto dealt = Game.Board;
        QTimer::singleShot(0, [this] {
            for (const char *button : {"Toolbar1_1", "Toolbar1_2", "Toolbar1_3"})
                find<QAbstractButton>(button)->click();
        });
        QCOMPARE(boxButtons([this] { QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_Q)); }),
                 QStringList({"Да", "Нет"}));
        QVERIFY(!ProgramEnding() && Game.Board == dealt && find("Frame2")->isHidden() && find("Frame3")->isHidden());
        // The name box's OK is in Cyrillic, not Latin.
        QString name = "?";
        QVERIFY(boxButtons([&] { name = window->InputBox("Введите свое имя", "Поздравляем!", "имя"); }).contains("ОК"));
        QCOMPARE(name, QString()); // Escape cancels
        // A name in markup shows as its own characters, no taller than any other.
        window->SetRecordNameText(0, "<h1>Огромный</h1>");
        QCOMPARE(find<QLabel>("Label3_0")->sizeHint().height(), find<QLabel>("Label3_1")->sizeHint().height());
        QAccessibleTableInterface *records = QAccessible::queryAccessibleInterface(find("Frame2"))->tableInterface();
        QCOMPARE(records->cellAt(0, 0)->text(QAccessible::Name), "<h1>Огромный</h1>"); // a table to a screen reader
        // What the accessibility bus may ask, out of range or overflowing: nothing.
        QVERIFY(!records->cellAt(0, 2) && !records->cellAt(INT_MAX, INT_MAX));
        QVERIFY(records->rowDescription(INT_MAX).isEmpty());
    }

    // Enter held through the last move, as the X server repeats it on a busy machine: each repeat a release and a
    // press of one time, the press read from the server only once Qt has handled the release, so that Qt marks
    // neither. Neither the repeats nor the release answer the victory box or the name box after it, which Enter
    // pressed afresh does, its release lost on the way or not. Only a press at a release's own time, of its own key,
    // is taken for a repeat.
    void aKeyHeldFromTheBoardAnswersNoBox()
    {
        quint64 now = 1000;
        bool toldTime = true; // and the victory box its words
        const auto hit = [&now](QWidget *to, QEvent::Type type, int qtKey, quint32 code, const QString &text) {
            QKeyEvent key(type, qtKey, Qt::NoModifier, code, 0, 0, text);
            key.setTimestamp(now);
            QSpontaneKeyEvent::setSpontaneous(&key);
            // From the window system to the window, as the application meets it; to a window not shown, as it is.
            QWindow *shown = to->window()->windowHandle();
            qApp->notify(shown ? static_cast<QObject *>(shown) : to, &key);
        };
        const auto enter = [&](QWidget *to, QEvent::Type type) { hit(to, type, Qt::Key_Return, 36, "\r"); };
        const auto heldThroughTheOpening = [&](const std::function<void()> &open, bool releaseLost) {
            enter(window, QEvent::KeyPress);
            bool stayed = false, answered = false;
            QTimer::singleShot(0, [&] {
                QWidget *box = QApplication::activeModalWidget();
                // A message box says its title and text as one, labelled by its text, where a braille display
                // shows them.
                if (QAccessibleInterface *said = QAccessible::queryAccessibleInterface(box);
                    qobject_cast<QMessageBox *>(box))
                    toldTime &= said->text(QAccessible::Name) == "Победа! Все сферы удалены"
                                && said->relations(QAccessible::Label).size() == 1;
                if (auto *nameBox = qobject_cast<QInputDialog *>(box)) {
                    nameBox->setTextValue("A");
                    // A letter held in the box types on, its repeats unmarked as a busy X server leaves them.
                    hit(box, QEvent::KeyPress, Qt::Key_N, 57, "n");
                    for (int repeat = 0; repeat < 2; ++repeat, now += 33)
                        for (QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress})
                            hit(box, type, Qt::Key_N, 57, "n");
                    hit(box, QEvent::KeyRelease, Qt::Key_N, 57, "n");
                    // The game's time, as the name field and its label tell it to a screen reader.
                    for (QWidget *said : {static_cast<QWidget *>(nameBox->findChild<QLabel *>()),
                                          static_cast<QWidget *>(nameBox->findChild<QLineEdit *>())})
                        toldTime &= said->accessibleName()
                                    == "Введите свое имя. Время игры, секунд: " + QString::number(Game.ElapsedSeconds);
                }
                for (int repeat = 0; repeat < 3; ++repeat, now += 33)
                    for (QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress})
                        enter(box, type);
                if (!releaseLost)
                    enter(box, QEvent::KeyRelease);
                stayed = QApplication::activeModalWidget() == box;
                now += 200;
                enter(box, QEvent::KeyPress);
                answered = QApplication::activeModalWidget() != box;
                if (!answered)
                    QTest::keyClick(box, Qt::Key_Escape);
            });
            open();
            QCoreApplication::processEvents(); // the box gone, its keys taken for up
            return stayed && answered;
        };
        for (bool releaseLost : {false, true}) {
            QVERIFY(heldThroughTheOpening([this] { window->MessageBox("Все сферы удалены", "Победа!", Box::Ok, {}); },
                                          releaseLost));
            QString name;
            QVERIFY(heldThroughTheOpening(
                [&] { name = window->InputBox("Введите свое имя", "Поздравляем!", "имя"); }, releaseLost));
            QCOMPARE(name, "Annn");
        }
        QVERIFY(toldTime);
        // Keys a hand presses: another key at the same time, a press a moment after the release, a key with no time.
        RepeatMarks marks;
        const std::tuple<bool, quint32, quint64, bool> keys[] = {
            {true, 36, 5, false},  {false, 36, 9, false}, {true, 36, 9, false},  {false, 36, 12, false},
            {true, 50, 12, false}, {false, 50, 20, false}, {true, 50, 21, false}, {false, 50, 0, false},
            {true, 50, 0, false},  {true, 50, 30, true}};
        QList<bool> repeats;
        for (auto [press, code, time, marked] : keys)
            repeats << marks.Repeat(press, code, time, marked);
        QCOMPARE(repeats, QList<bool>({false, false, true, false, false, false, false, false, false, true}));
    }

    // A logout at the name box enters the won time under the name typed so far, the file whole, then ends;
    // closing the window ends the program at once.
    void aLogoutAtTheNameBoxKeepsTheWinAndClosingTheWindowEnds()
    {
        window->EndOnSignals();
        for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
            QFile::remove(RecordsPath());
            std::tie(Game.SelectState, Game.ElapsedSeconds) = std::pair(GameWon, 650);
            QTimer::singleShot(0, [signal] {
                qobject_cast<QInputDialog *>(QApplication::activeModalWidget())->setTextValue("Ann");
                ::raise(signal);
            });
            RunHandler(ShowRecords);
            const recordfile::Places10 saved = recordfile::DecodePlaces(recordfile::ReadFile(RecordsPath()).image);
            QCOMPARE(std::tuple(saved[2].Name, saved[2].Score, saved[9].Score), std::tuple("Ann", 650, 1300));
            QVERIFY(ProgramEnding() && window->isHidden());
            SetProgramEnding(false);
            // Qt's loops were told to end: a new one starts afresh.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            QCoreApplication::exec();
        }
        QTimer::singleShot(0, window, &QWidget::close);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(ProgramEnding());
    }

    void spheresShowTheirColourAndSizeAndEveryPictureHasASharpTwin()
    {
        int twins = 0;
        for (QDirIterator it(":/assets", {"*.png"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            if (const QString one = it.next(); !one.contains("@2x") && !one.contains("/icon/"))
                twins += QImage(QString(one).replace(".png", "@2x.png")).size() == QImage(one).size() * 2;
        QCOMPARE(twins, 19 + 1 + 4); // values, marker, toolbar; the logo and the title:
        for (const char *name : {"logo", "title"}) // raw pixels at 1x, decoded in place
            QCOMPARE(QImage(QString(":/assets/%1@2x.png").arg(name)).size(),
                     LoadPicture(name).deviceIndependentSize().toSize() * 2);
        // Across the middle row of what a cell shows: where the sphere stands out from the black, and its colour.
        const int diameters[] = {10, 16, 21, 26, 32, 37, 43, 48, 52}, scale = int(ValuePicture(0).devicePixelRatio());
        for (int v = 0; v <= 18; ++v) {
            const QImage image = ValuePicture(v).toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(image.size(), QSize(64, 63) * scale); // at scale 2, the sharp twin
            int first = -1, last = -1;
            long red = 0, blue = 0;
            for (int x = 0; x < image.width(); ++x)
                if (const QRgb p = image.pixel(x, 31 * scale); qRed(p) + qGreen(p) + qBlue(p) > 24)
                    last = x, first = first < 0 ? x : first, red += qRed(p), blue += qBlue(p);
            const double across = double(last - first + 1) / scale, centre = (first + last) / 2.0 / scale;
            QVERIFY2(v == 0 ? first < 0
                            : std::abs(across - diameters[(v - 1) % 9]) <= 3 && std::abs(centre - 32) <= 2
                                  && (v <= 9 ? red > 2 * blue : blue > red),
                     qPrintable(QString("value %1: %2 px").arg(v).arg(across)));
        }
        const QImage marker = QImage(":/assets/marker.png").convertToFormat(QImage::Format_ARGB32);
        for (int y = 16; y < 47; ++y) // clear in the middle
            for (int x = 16; x < 48; ++x)
                QCOMPARE(qAlpha(marker.pixel(x, y)), 0);
    }

    // In the dark style every text stands out from what lies under it, the
    // counters' own colours too, on every panel: WCAG's contrast of 4.5.
    void everyTextStaysReadableInTheDarkStyle()
    {
        QVERIFY(PaletteIsDark(DarkPalette()) && !PaletteIsDark(QPalette(Qt::black, Qt::white)));
        const QPalette before = QApplication::palette();
        QApplication::setPalette(DarkPalette());
        const auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
        const auto luminance = [&](QColor c) { // plus WCAG's 0.05 for flare
            return 0.2126f * linear(c.redF()) + 0.7152f * linear(c.greenF()) + 0.0722f * linear(c.blueF()) + 0.05f;
        };
        // What lies under a widget: the nearest one that fills its background.
        const auto under = [](const QWidget *w) {
            while (w->parentWidget() && !w->autoFillBackground())
                w = w->parentWidget();
            return w->palette().color(w->backgroundRole());
        };
        int texts = 0;
        for (int panel : {1, 2, 3}) {
            RunHandler([panel] { ToolbarClick(panel); });
            for (auto *w : window->findChildren<QWidget *>()) {
                const auto *label = qobject_cast<QLabel *>(w);
                if (!w->isVisible() || !(label ? !label->text().isEmpty() : bool(qobject_cast<QToolButton *>(w))))
                    continue;
                const QColor text = w->palette().color(w->foregroundRole()), back = under(w);
                const auto [darker, lighter] = std::minmax({luminance(text), luminance(back)});
                QVERIFY2(lighter / darker >= 4.5f,
                         qPrintable(w->objectName() + ": " + text.name() + " on " + back.name()));
                texts += bool(label);
            }
        }
        QApplication::setPalette(before);
        QVERIFY(texts >= 2 + 1 + 20 + 1); // counters, seconds, records, help and the title's lines
    }

    // The desktop's icon theme gets the red and blue pair on transparency at
    // every size; the window keeps its own 48 px image beside the pair.
    void theDesktopShowsOneIconAtEverySize()
    {
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QImage icon(QString(TARMELON_ASSETS "/icon/tarmelon-%1.png").arg(size));
            QCOMPARE(icon.size(), QSize(size, size));
            QCOMPARE(qAlpha(icon.pixel(0, 0)) + qAlpha(icon.pixel(size - 1, size - 1)), 0);
            // Each quarter's mean: the red sphere at the upper left, the blue at the lower right.
            const QImage quarters = icon.scaled(2, 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const QRgb red = quarters.pixel(0, 0), blue = quarters.pixel(1, 1);
            QVERIFY2(qRed(red) > qBlue(red) && qBlue(blue) > qRed(blue), qPrintable(QString::number(size)));
        }
        QVERIFY(!ProgramIcon().pixmap(QSize(48, 48), 1.0).toImage().hasAlphaChannel()); // the sphere on grey
    }
};

// The game's own application, which marks the repeats Qt leaves unmarked.
int main(int argc, char *argv[])
{
    Application app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    WindowTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_window.moc"

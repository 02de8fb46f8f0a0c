// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands.h"

#include "game/checked.h"
#include "game/dealing.h"
#include "game/state.h"
#include "game/window.h"
#include "records/records.h"

#include <QDir>

namespace tarmelon {

namespace {
// Once true, RunHandler returns at once, so no further handler runs.
bool ending = false;
bool endAsked = false;
// Nesting depth: a handler waiting under a box counts until its box is answered and it returns, so
// afterHandlers waits for the outermost one.
int handlers = 0; // running, one inside another's box
std::function<void()> afterHandlers;

void Fail(const QString &message, int status)
{
    // Set before the box opens, so any handler that events run while the box waits is skipped.
    SetProgramEnding(true);
    Win().MessageBox(message, QStringLiteral("Тармелон"), Box::Ok, Box::Critical);
    Win().EndProgram(status);
}
} // namespace

void Main()
{
    InitialSpheres = 24;
    DataDir = recordfile::CurrentDirectory();
    ShowOnly(std::nullopt);
}

void KeepRecordsIn(const QString &folder)
{
    if (QDir().mkpath(folder)) {
        DataDir = folder;
        return;
    }
    Win().MessageBox(QStringLiteral("Не удалось создать папку для рекордов\n%1\n\nРекорды хранятся в папке\n%2")
                         .arg(recordfile::Readable(folder), recordfile::Readable(DataDir)),
                     QStringLiteral("Рекорды"), Box::Ok, Box::Warning);
}

void ShowHelp()
{
    ShowOnly(Panel::Help);
}

void ExitCommand()
{
    ShowOnly(std::nullopt);
    // Hiding every panel first leaves the box asking over a bare window.
    const Box::Button answer = Win().MessageBox(QStringLiteral("Вы уверены?"), QStringLiteral("ВЫХОД"),
                                                Box::Yes | Box::No, Box::Question);
    if (answer == Box::Yes) {
        SetProgramEnding(true);
        Win().EndProgram(0);
    }
}

void ToolbarClick(int index)
{
    switch (index) {
    case 1: NewGame(); break;
    case 2: ShowRecords(); break;
    case 3: ShowHelp(); break;
    case 4: ExitCommand(); break;
    default: break;
    }
}

void RunHandler(const std::function<void()> &handler)
{
    if (ending)
        return;
    ++handlers;
    try {
        handler();
        // A request to end made during the handler ends the program with status 0 only after the
        // handler has returned.
        if (endAsked) {
            ending = true;
            Win().EndProgram(0);
        }
    } catch (const RunTimeError &error) {
        Fail(error.message(), error.number());
    } catch (const std::exception &error) {
        Fail(QStringLiteral("Ошибка выполнения:\n%1").arg(QString::fromLocal8Bit(error.what())), 1);
    }
    // The count drops even after a caught error, but after an error or an ended program the
    // callback is skipped; nested handlers never trigger it.
    if (--handlers == 0 && !ending && afterHandlers)
        afterHandlers();
}

void SetProgramEnding(bool ends)
{
    ending = ends;
    // Passing true keeps any pending request; false clears it.
    endAsked = endAsked && ends;
}

void AskToEnd()
{
    endAsked = true;
}

bool EndAsked()
{
    return endAsked;
}

bool HandlerRunning()
{
    return handlers > 0;
}

void AfterEachHandler(std::function<void()> done)
{
    afterHandlers = std::move(done);
}

bool ProgramEnding()
{
    return ending;
}

} // namespace tarmelon

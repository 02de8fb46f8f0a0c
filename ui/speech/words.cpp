// SPDX-License-Identifier: GPL-3.0-or-later
#include "words.h"

#include "game/state.h"
#include "records/records.h"
#include "ui/layout.h"

#include <QLabel>

#include <algorithm>

namespace tarmelon {

QString SpokenCell(int value, bool selected)
{
    QString words = QStringLiteral("пусто");
    if (value != EmptyValue)
        words = (IsBlue(value) ? QStringLiteral("синяя сфера %1") : QStringLiteral("красная сфера %1"))
                    .arg(SphereSize(value));
    return selected ? words + QStringLiteral(", выбрана") : words;
}

QString SpokenCounts()
{
    return QStringLiteral("Красных %1, синих %2").arg(Game.RedCount).arg(Game.BlueCount);
}

// Values come in through CellShown only between Begin and End; each Begin starts an empty list.
void MoveNews::Begin(int selected)
{
    listening_ = true;
    selectedBefore_ = selected;
    shown_.clear();
}

void MoveNews::CellShown(int value)
{
    if (listening_)
        shown_.append(value);
}

// Values shown during the move drive the news: with two or more, the second value empty adds the
// line that both spheres vanished, and every non-empty value from the third on counts as appeared.
// With fewer, a selection cleared (-1) says so, a new selection gives empty words, which ReadOut
// takes as a call to read the focus cell's name, and no change gives nothing.
std::optional<QString> MoveNews::End(int selected)
{
    listening_ = false;
    if (shown_.size() >= 2) {
        const bool stays = shown_.at(1) != EmptyValue;
        const auto appeared = std::count_if(shown_.begin() + 2, shown_.end(), [](int v) { return v != EmptyValue; });
        return QStringLiteral("%1Появилось сфер: %2. %3")
            .arg(stays ? QString() : QStringLiteral("Обе сферы исчезли. "))
            .arg(appeared)
            .arg(SpokenCounts());
    }
    if (selected != selectedBefore_)
        return selected < 0 ? QStringLiteral("Выбор снят") : QString();
    return std::nullopt;
}

QString SpokenRecords(const QWidget *panel)
{
    const auto text = [panel](const char *label, int k) {
        const auto *shown = panel->findChild<QLabel *>(layout::Name(label, k));
        return shown ? shown->text() : QString();
    };
    const auto row = [&](int k) {
        // A row's label that is missing reads as empty; a row without a name says only its number
        // and time.
        const QString name = text("Label3", k), time = text("Label4", k);
        return name.isEmpty() ? QStringLiteral("%1: %2").arg(k + 1).arg(time)
                              : QStringLiteral("%1: %2, %3").arg(k + 1).arg(name, time);
    };
    // EnteredPlace counts from one, so place 3 reads row index 2, spoken as "3: …".
    if (EnteredPlace > 0)
        return QStringLiteral("Ваше место ") + row(EnteredPlace - 1);
    QStringList rows;
    for (int k = 0; k < 10; ++k)
        rows << row(k);
    return rows.join(QStringLiteral(". "));
}

QString SpokenPanel(const QString &name, const QString &contents)
{
    return contents.isEmpty() ? name : name + QStringLiteral(". ") + contents;
}

} // namespace tarmelon

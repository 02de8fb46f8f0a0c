// SPDX-License-Identifier: GPL-3.0-or-later
#include "recordlayout.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <algorithm>

namespace tarmelon::recordfile {

namespace {

constexpr char Substitute = 0x1a; // what the converter writes for a missing character
const char *const CodePage = "windows-1251";

// Bytes past the end of the image read as zero.
template <typename Word> Word ReadWord(const QByteArray &image, qsizetype at)
{
    return qFromLittleEndian<Word>(image.mid(at, 2).leftJustified(2, '\0').constData());
}

QString OneLine(QString name)
{
    for (QChar &c : name) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return name;
}

} // namespace

QByteArray EncodeName(const QString &name)
{
    // One converter for the run, without state between names: finding the
    // code page is the costly part.
    static QStringEncoder encoder(CodePage, QStringConverter::Flag::Stateless);
    // With no control character left, every substitute byte marks a missing character.
    QByteArray bytes = encoder.encode(OneLine(name));
    return bytes.replace(Substitute, '?').left(MaxNameBytes);
}

QString DecodeName(const QByteArray &bytes)
{
    static QStringDecoder decoder(CodePage, QStringConverter::Flag::Stateless);
    return OneLine(decoder.decode(bytes));
}

Places10 DecodePlaces(const QByteArray &image)
{
    Places10 places;
    for (int n = 1; n <= Places; ++n) {
        const qsizetype nameAt = qsizetype(n - 1) * RecordLength;
        // A damaged length never reads past its own record.
        const int length = std::min<int>(ReadWord<quint16>(image, nameAt), MaxNameBytes);
        QByteArray bytes = image.mid(nameAt + 2, length);
        bytes.append(QByteArray(length - bytes.size(), '\0'));
        places[n - 1].Name = DecodeName(bytes);
        const qsizetype scoreAt = qsizetype(n + Places - 1) * RecordLength;
        places[n - 1].Score = ReadWord<qint16>(image, scoreAt);
    }
    return places;
}

QByteArray EncodePlaces(const Places10 &places, const QByteArray &previous)
{
    QByteArray image(FileLength, '\0');
    if (previous.size() > FileLength)
        image.append(previous.mid(FileLength));
    for (int n = 1; n <= Places; ++n) {
        const qsizetype nameAt = qsizetype(n - 1) * RecordLength;
        const QByteArray name = EncodeName(places[n - 1].Name);
        qToLittleEndian<quint16>(quint16(name.size()), image.data() + nameAt);
        image.replace(nameAt + 2, name.size(), name);
        const qsizetype scoreAt = qsizetype(n + Places - 1) * RecordLength;
        qToLittleEndian<qint16>(places[n - 1].Score, image.data() + scoreAt);
    }
    return image;
}

} // namespace tarmelon::recordfile

#pragma once

#include <QString>
#include <QVector>

// What a run that ends at any moment, a kill included, leaves for the next
// start to know: the moves of stored files and cell folders whose effect no
// written config.json holds yet, and the temporaries that a move across file
// systems and a save make. One record a line in a file of the config folder,
// each written before its operation begins. The file goes once a save has
// caught up with every move and no temporary is in the making. Any thread.
class XMoveJournal
{
public:
    enum Kind
    {
        Kind_Move, // a stored file or cell folder from one path to another
        Kind_Copy, // the hidden copy of a move across file systems
        Kind_Save, // the temporary of a save of config.json
    };

    struct Record
    {
        Kind kind = Kind_Move;
        quint64 number = 0;
        // Move: the old path; copy: the source.
        QString from;
        // Move: the new path; copy and save: the temporary.
        QString to;
        // Copy: platformEntryIdentity of the source when the copy began.
        QString identity;
    };

    // The file, in the config folder of the data root.
    static QString path();

    // Before a stored file or cell folder moves; the number is for moveFailed.
    static quint64 recordMove(const QString& from, const QString& to);
    // The move of that record left everything where it was.
    static void moveFailed(quint64 number);
    // Before a temporary is made (source: what a copy copies); the number is
    // for temporaryGone, once nothing is left under the temporary's name.
    static quint64 recordTemporary(Kind kind, const QString& temporary, const QString& source);
    static void temporaryGone(quint64 number);

    // The newest move recorded so far. A config.json built from the cells
    // after every move up to it had changed them holds them all.
    static quint64 mark();
    // Such a config.json has been written.
    static void savedUpTo(quint64 mark);

    // At start-up, before anything is recorded: the records the last run
    // left, moves undone by their failure left out. Read once; a file that is
    // not a journal of this program is left alone and none is kept this run.
    // The moves stay on record until a save holds them, the temporaries only
    // when keepTemporary says so.
    static QVector<Record> takeLeftRecords();
    static void keepTemporary(quint64 number);
    // The moves takeLeftRecords gave, for the loading of config.json.
    static QVector<Record> leftMoves();
};

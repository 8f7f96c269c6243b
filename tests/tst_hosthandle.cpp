/*
 * Checks parseHostHandle on argument lists whose first entry is the program path. Only the next
 * argument is read, split on ';' into items. The first item containing "mainhandle", anywhere and
 * case-sensitively, decides the result from the part after its first colon. An item without a
 * colon, with no number or with a number beyond int gives 0, and so does having no such item.
 */
#include "support/testenv.h"

#include "app/hosthandle.h"

class TestHostHandle : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
};

void TestHostHandle::parse_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the program path
    QTest::addColumn<int>("handle");

    QTest::newRow("handle first") << QStringList{"mainhandle:5311;x:1"} << 5311;
    QTest::newRow("handle second") << QStringList{"x:1;mainhandle:5311"} << 5311;
    QTest::newRow("no colon") << QStringList{"mainhandle"} << 0;
    QTest::newRow("name in the second part stops the search")
        << QStringList{"a:mainhandle;mainhandle:5311"} << 0;
    QTest::newRow("no argument") << QStringList() << 0;
    QTest::newRow("empty argument") << QStringList{""} << 0;
    QTest::newRow("empty items kept") << QStringList{";;mainhandle:42"} << 42;
    QTest::newRow("only the first argument counts") << QStringList{"x:1", "mainhandle:5311"} << 0;
    QTest::newRow("not a number stops the search")
        << QStringList{"mainhandle:abc;mainhandle:7"} << 0;
    QTest::newRow("empty number") << QStringList{"mainhandle:"} << 0;
    QTest::newRow("more parts: the second counts") << QStringList{"mainhandle:12:34"} << 12;
    QTest::newRow("name anywhere in the item") << QStringList{"themainhandleid:77"} << 77;
    QTest::newRow("case-sensitive") << QStringList{"MainHandle:5311"} << 0;
    QTest::newRow("32-bit X window id") << QStringList{"mainhandle:2097158"} << 2097158;
    // 4294967296 is 2^32, above the int maximum 2147483647, so it yields 0. The 2097158 above fits
    // in an int and is returned as it is.
    QTest::newRow("beyond int") << QStringList{"mainhandle:4294967296"} << 0;
}

void TestHostHandle::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, handle);
    // The program path is added in front because the parser skips the first entry.
    QCOMPARE(parseHostHandle(QStringList{"/opt/fenrot/fenrot"} + arguments), handle);
}

FENROT_TEST_GUILESS_MAIN(TestHostHandle)
#include "tst_hosthandle.moc"

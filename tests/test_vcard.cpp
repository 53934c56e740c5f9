// vCard files: the 3.0 writer, the 2.1/3.0/4.0 reader, damaged input.
#include <QtTest>

#include "ExchangeSupport.h"
#include "model/VCard.h"

namespace {

// Reads the bytes as UTF-8, so a test that compares the result also checks the encoding of the
// card.
QString card(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

class TestVCard : public QObject {
  Q_OBJECT
 private slots:
  void escape_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "VIA ROMA 1"
                           << "VIA ROMA 1";
    QTest::newRow("comma") << "VIA ROMA, 1"
                           << "VIA ROMA\\, 1";
    QTest::newRow("semicolon") << "A;B"
                               << "A\\;B";
    QTest::newRow("backslash") << "A\\B"
                               << "A\\\\B";
    // The three kinds of line end give the same escape, and CR LF counts as one end: "A\r\nB" must
    // not become two breaks.
    QTest::newRow("CR LF") << "A\r\nB"
                           << "A\\nB";
    QTest::newRow("LF") << "A\nB"
                        << "A\\nB";
    QTest::newRow("CR alone") << "A\rB"
                              << "A\\nB";
    QTest::newRow("all at once") << ",;\\\r\n"
                                 << "\\,\\;\\\\\\n";
  }
  void escape() {
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    // As the name of a record: the FN line carries it escaped.
    const QString c = card(vcard::writeCard(fullRecord({text.toStdString()})));
    // The line ends on both sides pin the whole line, not just a part of it. This works because
    // these texts are far too short for the line to be folded.
    QVERIFY2(c.contains("\r\nFN:" + escaped + "\r\n"), qPrintable(c));
  }

  void fold_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("parts");
    const QString a75(75, QLatin1Char('a')), a74(74, QLatin1Char('a'));
    QTest::newRow("75 octets stay whole") << a75 << QStringList{a75};
    QTest::newRow("76 octets: 75 and 1") << a75 + "b" << QStringList{a75, " b"};
    // The leading blank counts towards the 75 octets, so a continuation has room for 74. Here 75 +
    // 74 + 2 = 151 octets become lines of 75, 75 and 3.
    QTest::newRow("continuations hold 74 after their blank") << a75 + a74 + "cc" << QStringList{a75, " " + a74, " cc"};
    // é is two octets: at 74 it would straddle the limit, so it moves down whole.
    QTest::newRow("never inside a character")
        << a74 + QString::fromUtf8("éx") << QStringList{a74, QString::fromUtf8(" éx")};
    // 73 + 3 = 76 octets, so the first euro does not fit either: the first line stops at 73, and
    // the second holds the blank and both euros, 7 octets.
    QTest::newRow("three-octet euro at the limit")
        << QString(73, QLatin1Char('a')) + QString::fromUtf8("€€")
        << QStringList{QString(73, QLatin1Char('a')), QString::fromUtf8(" €€")};
  }
  void fold() {
    QFETCH(QString, line);
    QFETCH(QStringList, parts);
    const QString folded = card(vcard::fold(line.toStdString()));
    // fold() also ends the last line, so its result can be appended to a card as it stands.
    QCOMPARE(folded, parts.join("\r\n") + "\r\n");
    // Measured in UTF-8 because the limit is in octets: a euro is one unit of a QString but three
    // octets in the file.
    for (const QString& p : parts) QVERIFY(p.toUtf8().size() <= 75);
  }

  void writeCard_data() {
    QTest::addColumn<QString>("texts");  // the nine fields, separated by |
    // The first letter picks the number that gets PREF, T for the telephone and F for the fax
    // field; the second picks the category, C for Cliente and F for Fornitore.
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("lines");  // the card's lines between VERSION and UID
    QTest::newRow("every field, telephone called, customer")
        << "ROSSI MARIO|VIA ROMA 1|73100|LECCE|LE|0832123456|3331234567|m@example.org|www.example.org"
        << "TC"
        << "FN:ROSSI MARIO|N:ROSSI MARIO;;;;|ADR;TYPE=WORK:;;VIA ROMA 1;LECCE;LE;73100;|"
           "TEL;TYPE=WORK,VOICE,PREF:0832123456|TEL;TYPE=CELL:3331234567|EMAIL;TYPE=INTERNET:m@example.org|"
           "URL:www.example.org|CATEGORIES:Cliente";
    QTest::newRow("mobile called, supplier")
        << "A|||||06123|+39 333 1|||"
        << "FF"
        << "FN:A|N:A;;;;|TEL;TYPE=WORK,VOICE:06123|TEL;TYPE=CELL,PREF:+39 333 1|CATEGORIES:Fornitore";
    // The number decides the type of the fax field: 333 and +39 333 are written as CELL, 0832 as
    // FAX. The empty telephone gets no TEL line at all.
    QTest::newRow("a fixed number in the fax field is a fax")
        << "A||||||0832 55|||"
        << "FF"
        << "FN:A|N:A;;;;|TEL;TYPE=FAX,PREF:0832 55|CATEGORIES:Fornitore";
    // The code says telephone, but that field is empty, so no line carries PREF; it does not move
    // over to the mobile number.
    QTest::newRow("0039 before the 3") << "A||||||0039 347|||"
                                       << "TC"
                                       << "FN:A|N:A;;;;|TEL;TYPE=CELL:0039 347|CATEGORIES:Cliente";
    // The seven parts of ADR keep their places even when blank: the city stays fourth, after two
    // unused parts and the empty street.
    QTest::newRow("only the city: the address is written")
        << "A|||ROMA||||"
        << "TC"
        << "FN:A|N:A;;;;|ADR;TYPE=WORK:;;;ROMA;;;|CATEGORIES:Cliente";
    QTest::newRow("escapes in every text")
        << "A, B|VIA X; 2|||||||a\\b"
        << "TC"
        << "FN:A\\, B|N:A\\, B;;;;|ADR;TYPE=WORK:;;VIA X\\; 2;;;;|URL:a\\\\b|CATEGORIES:Cliente";
    QTest::newRow("accents become UTF-8") << QString::fromUtf8("CITTÀ €|||||||") << "TC"
                                          << QString::fromUtf8("FN:CITTÀ €|N:CITTÀ €;;;;|CATEGORIES:Cliente");
    QTest::newRow("an empty record keeps FN and N") << "||||||||"
                                                    << "TC"
                                                    << "FN:|N:;;;;|CATEGORIES:Cliente";
  }
  void writeCard() {
    QFETCH(QString, texts);
    QFETCH(QString, codes);
    QFETCH(QString, lines);
    std::vector<std::string> f;
    // split() keeps empty parts, so two bars in a row stand for a blank field and the later texts
    // stay in their places.
    for (const QString& t : texts.split('|')) f.push_back(t.toStdString());
    const RecordRubrica r = fullRecord(f, codes[0].toLatin1(), codes[1].toLatin1());
    QStringList got = card(vcard::writeCard(r)).split("\r\n");
    QCOMPARE(got.takeFirst(), QString("BEGIN:VCARD"));
    QCOMPARE(got.takeFirst(), QString("VERSION:3.0"));
    // The card's closing CR LF leaves an empty last part after the split. Taking the frame off
    // from both ends leaves just the lines the row lists.
    QCOMPARE(got.takeLast(), QString());
    QCOMPARE(got.takeLast(), QString("END:VCARD"));
    // Only the form of the UID is checked here; its value has a test of its own below.
    QVERIFY(got.takeLast().startsWith("UID:urn:uuid:"));
    QCOMPARE(got.join('|'), lines);
  }

  void zeroByteFieldsAreLeftOut() {
    RecordRubrica r = fullRecord({"A", "", "", "", "", "06"});
    // The zeros go straight into the record's bytes over each field's full width, so the writer
    // meets fields that are neither text nor the usual blanks.
    for (const Field& f : {RecordRubrica::Fax, RecordRubrica::EMail, RecordRubrica::Web})
      std::fill_n(r.bytes.begin() + static_cast<std::ptrdiff_t>(f.offset), f.width, '\0');
    const QString c = card(vcard::writeCard(r));
    // The fax field can come out as a CELL or as a FAX line, so both words are looked for.
    QVERIFY(!c.contains("EMAIL") && !c.contains("URL") && !c.contains("CELL") && !c.contains("FAX"));
  }

  void uidFollowsTheRecord() {
    // An edit of anything but the name keeps the UID; two equal records in one file get two.
    const RecordRubrica a = fullRecord({"ROSSI"}), edited = fullRecord({"ROSSI", "X", "", "", "", "0832"}),
                        other = fullRecord({"BIANCHI"});
    // Cuts the file at each "UID:", drops what precedes the first, and keeps the rest of that
    // line. The lower-case "urn:uuid:" is no cut, as the split minds case.
    auto uids = [](const RecordTable& t, const std::vector<std::string>& given = {}) {
      QStringList out;
      for (const QString& part : QString::fromUtf8(vcard::write(t, given).c_str()).split("UID:").mid(1))
        out << part.section("\r\n", 0, 0);
      return out;
    };
    const QStringList once = uids({a, other}), again = uids({edited, other});
    QCOMPARE(again, once);
    QStringList twice = uids({a, a, other});
    QCOMPARE(twice.size(), 3);
    // removeDuplicates() returns how many it removed: 0 means that the three UIDs differ, also
    // those of the two equal records.
    QCOMPARE(twice.removeDuplicates(), qsizetype(0));
    // The first of two equal records keeps the UID it has when alone, so adding a copy after it
    // does not change it.
    QCOMPARE(twice[0], once[0]);
    // A UID given (the card's own, from the sync) is used, and only once.
    const QStringList given = uids({a, a}, {"urn:uuid:card-1", "urn:uuid:card-1"});
    QCOMPARE(given[0], QStringLiteral("urn:uuid:card-1"));
    // The second record may not repeat the given UID, so it must come out with a different one;
    // which one is left open.
    QVERIFY(given[1] != given[0]);
  }

  void read_data();
  void read();
  void damaged_data();
  void damaged();
  void offsets_data();
  void offsets();
  void roundTrip();
};

void TestVCard::read_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QStringList>("contacts");  // describe() of each
  // Of the two blanks after the fold, one belongs to the fold and goes, the other is the space in
  // ROSSI MARIO. The last two letters of the result are the number to call (F, from PREF on the
  // mobile) and the category (F, Fornitore).
  QTest::newRow("3.0 as written here, folded")
      << QByteArray(
             "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:ROSSI\r\n  MARIO\r\nADR;TYPE=WORK:;;VIA ROMA\\, 1;LECCE;LE;73100;\r\n"
             "TEL;TYPE=WORK,VOICE:0832\r\nTEL;TYPE=CELL,PREF:333\r\nEMAIL;TYPE=INTERNET:a@b.it\r\n"
             "URL:www.b.it\r\nCATEGORIES:Fornitore\r\nEND:VCARD\r\n")
      << QStringList{"ROSSI MARIO|VIA ROMA, 1|73100|LECCE|LE|0832|333|a@b.it|www.b.it|F|F"};
  // The soft break falls between C3 and A0, the two octets of one à, so the lines must be joined
  // before the charset is decoded. With no FN, the name is made from the parts of N.
  QTest::newRow("2.1 quoted-printable, Latin-1 and soft breaks, bare types")
      << QByteArray(
             "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Citt=E0;Mario\r\n"
             "ADR;WORK;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:;;Via d=C3=\r\n=A0 Po;Lecce;;;\r\n"
             "TEL;WORK;VOICE:0832\r\nTEL;CELL;PREF:333\r\nEND:VCARD\r\n")
      << QStringList{QString::fromUtf8("Città Mario|Via dà Po||Lecce||0832|333|||F|C")};
  // The encoded CR LF is part of the value and stays in the name. T and C are what a card gets
  // with neither PREF nor a known category.
  QTest::newRow("2.1 quoted-printable line break inside a value")
      << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nFN;ENCODING=QUOTED-PRINTABLE:A=0D=0AB\r\nEND:VCARD\r\n")
      << QStringList{"A\r\nB|||||||||T|C"};
  // From a tel: URI the scheme and the ";ext=5" go and hyphens become blanks: "tel:+39-06;ext=5"
  // gives "+39 06". PREF=1 is on the mobile, hence F, and Supplier among several categories gives
  // the second F.
  QTest::newRow("4.0 grouped, quoted TYPE, PREF=1, tel: URIs")
      << QByteArray(
             "BEGIN:VCARD\nVERSION:4.0\nFN:Bianchi Luca\nitem1.TEL;VALUE=uri;TYPE=\"voice,cell\";PREF=1:tel:+39-333\n"
             "item2.TEL;VALUE=uri;TYPE=\"work,voice\";PREF=2:tel:+39-06;ext=5\nitem1.X-LABEL:cellulare\n"
             "item3.EMAIL;TYPE=work:l@b.it\nCATEGORIES:Amici,Supplier\nEND:VCARD\n")
      << QStringList{"Bianchi Luca|||||+39 06|+39 333|l@b.it||F|F"};
  // HOME comes first in the file, so the result shows that the type decides and not the order.
  // With no mobile number, the fax takes the seventh field.
  QTest::newRow("N when FN is empty; work address over home; work phone over home")
      << QByteArray(
             "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\r\nN:Verdi;Anna;;;\r\nADR;TYPE=HOME:;;Casa;Roma;;;\r\n"
             "ADR;TYPE=WORK:;;Ufficio;Milano;;;\r\nTEL;TYPE=HOME:1\r\nTEL;TYPE=WORK:2\r\nTEL;TYPE=FAX:3\r\n"
             "END:VCARD\r\n")
      << QStringList{"Verdi Anna|Ufficio||Milano||2|3|||T|C"};
  QTest::newRow("a cell number wins over a fax; TYPE=PREF on the telephone")
      << QByteArray(
             "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:X\r\nTEL;TYPE=FAX:9\r\nTEL;TYPE=CELL:8\r\nTEL;TYPE=VOICE;TYPE=PREF:7\r\n"
             "END:VCARD\r\n")
      << QStringList{"X|||||7|8|||T|C"};
  // The byte order mark is a literal of its own because B and E are hex digits: joined to BEGIN,
  // the \xBF escape would swallow them. The unindented picture line has no colon, yet must not be
  // taken for a broken property.
  QTest::newRow("two cards, a byte order mark, a picture and blank lines")
      << QByteArray(
             "\xEF\xBB\xBF"
             "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:A\r\nPHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n  /9j/4AAQ\r\n"
             "/9j/4AAQ\r\n\r\nEND:VCARD\r\n\r\nbegin:vcard\r\nversion:3.0\r\nfn:B\r\nend:vcard\r\n")
      << QStringList{"A|||||||||T|C", "B|||||||||T|C"};
  // The byte 80 tells the two encodings apart: it is the euro in Windows-1252 and a control
  // character in Latin-1.
  QTest::newRow("Windows-1252 without a CHARSET")
      << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Citt\xE0 \x80\r\nEND:VCARD\r\n")
      << QStringList{QString::fromUtf8("Città €|||||||||T|C")};
  // The head ends at the first colon outside quotes; cut at the one in "9:00", the line would lose
  // its TYPE and its number.
  QTest::newRow("a colon inside a quoted parameter")
      << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nTEL;X-NOTA=\"ore 9:00\";TYPE=cell:333\r\nEND:VCARD\r\n")
      << QStringList{"A||||||333|||T|C"};
  QTest::newRow("old line ends: CR alone")
      << QByteArray("BEGIN:VCARD\rVERSION:3.0\rFN:A\r B\rTEL:1\rEND:VCARD\r") << QStringList{"AB|||||1||||T|C"};
  // Each false name carries a value of its own and comes before the true one, so a match on the
  // first letters alone would show in the result. CATEGORIESX, for instance, would turn the last
  // letter into F.
  QTest::newRow("names the mapping reads beside names that only start like them")
      << QByteArray(
             "BEGIN:VCARD\r\nVERSION:3.0\r\nNICKNAME:Pippo the nick\r\nFNX:Wrong name here\r\nFN:Rossi Mario\r\n"
             "TELX:0000000000\r\nTEL;TYPE=CELL:333 1234567\r\nTEL:0832 765432\r\nENDX:not the end, no\r\n"
             "URLS:not.the.web.site\r\nURL:www.esempio.it\r\nEMAILS:x@y.z.not.it\r\nEMAIL;TYPE=INTERNET:a@b.it\r\n"
             "ORGANIZATION:Not the org\r\nCATEGORIESX:Fornitore\r\nCATEGORIES:Cliente\r\nADRX:;;Via Falsa 1;X;;;\r\n"
             "ADR:;;Via Vera 2;Lecce;LE;73100;\r\nUID:urn:uuid:00000000\r\nEND:VCARD\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n")
      << QStringList{"Rossi Mario|Via Vera 2|73100|Lecce|LE|0832 765432|333 1234567|a@b.it|www.esempio.it|T|C"};
  QTest::newRow("an empty file holds no cards") << QByteArray("\r\n\r\n") << QStringList{};
}

void TestVCard::read() {
  QFETCH(QByteArray, file);
  QFETCH(QStringList, contacts);
  const vcard::ReadResult r = vcard::read(file.toStdString());
  QVERIFY2(!r.error, r.error ? r.error->what.c_str() : "");
  QStringList got;
  for (const Contact& c : r.contacts) got << describe(c);
  QCOMPARE(got, contacts);
}

void TestVCard::damaged_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<int>("line");
  QTest::newRow("a card without END: the line of its BEGIN")
      << QByteArray("BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:B\r\n") << 4;
  QTest::newRow("a card inside a card") << QByteArray("BEGIN:VCARD\r\nFN:A\r\nBEGIN:VCARD\r\nEND:VCARD\r\n") << 1;
  QTest::newRow("broken quoted-printable")
      << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\n\r\nFN;ENCODING=QUOTED-PRINTABLE:A=G1\r\nEND:VCARD\r\n") << 4;
  QTest::newRow("quoted-printable cut after one digit")
      << QByteArray("BEGIN:VCARD\r\nFN;QUOTED-PRINTABLE:A=4\r\nEND:VCARD\r\n") << 2;
  QTest::newRow("a line that is no property")
      << QByteArray("BEGIN:VCARD\r\nFN:A\r\nwhat is this\r\nEND:VCARD\r\n") << 3;
  QTest::newRow("text before the first card") << QByteArray("Nome,Telefono\r\nA,1\r\n") << 1;
  QTest::newRow("a quoted-printable head whose quote never closes, soft breaks on")
      << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nADR;X=\"a;ENCODING=QUOTED-PRINTABLE:;;=41=\r\n=41=\r\n=41\r\n"
                    "END:VCARD\r\n")
      << 3;
  // The length is given because the literal holds a zero byte, where QByteArray would otherwise
  // stop: 13 + 6 + 3 = 22 octets.
  QTest::newRow("not a text file") << QByteArray("BEGIN:VCARD\r\nFN:A\r\n\0\x01\x02", 22) << 3;
}

void TestVCard::damaged() {
  QFETCH(QByteArray, file);
  QFETCH(int, line);
  const vcard::ReadResult r = vcard::read(file.toStdString());
  QVERIFY(r.error);
  QCOMPARE(r.error->line, line);
  // No card is handed out beside an error, not even the whole one that precedes the open card in
  // the first row.
  QVERIFY(r.contacts.empty());
}

// How far the reading has got as each card is handed over (the progress
// bar's bytes), at every kind of line end and where the file stops short.
void TestVCard::offsets_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QStringList>("contacts");  // describe() of each
  QTest::addColumn<QList<int>>("offsets");
  // 13 + 6 + 11 = 30: the offset includes the line end after END:VCARD.
  QTest::newRow("CR LF") << QByteArray("BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\n") << QStringList{"A|||||||||T|C"}
                         << QList<int>{30};
  QTest::newRow("the last line ends in a lone CR")
      << QByteArray("BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r") << QStringList{"A|||||||||T|C"} << QList<int>{29};
  // The file has 28 octets, yet 29 is expected: a last line without an end counts as if one octet
  // ended it. The same holds for the folded row, 32 and 33, and for the last CR row, 53 and 54.
  QTest::newRow("the last line has no end")
      << QByteArray("BEGIN:VCARD\r\nFN:A\r\nEND:VCARD") << QStringList{"A|||||||||T|C"} << QList<int>{29};
  // 28 octets up to the D of VCARD and three more for CR, CR LF: the extra CR counts as reached
  // with the card.
  QTest::newRow("a CR, then CR LF at the end")
      << QByteArray("BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\r\n") << QStringList{"A|||||||||T|C"} << QList<int>{31};
  QTest::newRow("a folded line, no end after the last")
      << QByteArray("BEGIN:VCARD\r\nFN:A\r\n B\r\nEND:VCARD") << QStringList{"AB|||||||||T|C"} << QList<int>{33};
  QTest::newRow("LF, two cards")
      << QByteArray("BEGIN:VCARD\nFN:A\nEND:VCARD\nBEGIN:VCARD\nFN:B\nEND:VCARD\n")
      << QStringList{"A|||||||||T|C", "B|||||||||T|C"} << QList<int>{27, 54};
  QTest::newRow("CR alone, two cards, no end after the last")
      << QByteArray("BEGIN:VCARD\rFN:A\rEND:VCARD\rBEGIN:VCARD\rFN:B\rEND:VCARD")
      << QStringList{"A|||||||||T|C", "B|||||||||T|C"} << QList<int>{27, 54};
  // The lines take 13, 13, 21, 13, 21, 7 and 11 octets, 99 in all. The first mobile number wins
  // over the second and over the preferred fax, whose PREF is then dropped, so the call letter
  // stays T.
  QTest::newRow("a group, a quote, a final = and a blank in heads")
      << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\ng.TEL;TYPE=\"cell\":1\r\nTEL;CELL:2=\r\nTEL;TYPE=FAX,PREF:3\r\n"
                    "FN :A\r\nEND:VCARD\r\n")
      << QStringList{"A||||||1|||T|C"} << QList<int>{99};
}

void TestVCard::offsets() {
  QFETCH(QByteArray, file);
  QFETCH(QStringList, contacts);
  QFETCH(QList<int>, offsets);
  QStringList got;
  QList<int> reached;
  // This form of read() hands over each card as it is finished and returns only the error. The
  // callback answers true to go on, which the rows with two cards need.
  const auto error = vcard::read(file.toStdString(), [&](const Contact& c, std::size_t offset) {
    got << describe(c);
    reached << static_cast<int>(offset);
    return true;
  });
  QVERIFY2(!error, error ? error->what.c_str() : "");
  QCOMPARE(got, contacts);
  QCOMPARE(reached, offsets);
}

void TestVCard::roundTrip() {
  // What the main window saves: upper case where typed so, blank-filled.
  const RecordTable table{
      fullRecord({"ROSSI MARIO", "VIA ROMA, 1", "73100", "LECCE", "LE", "0832", "3331", "a;b@c.it", "w\\x"}, 'F', 'F'),
      fullRecord({"€€€€€€€€€€€€€€€€€€€€€€€€€", "ÀÈÌÒÙ", "", "CITTÀ", "", "", "0832 1"}, 'T', 'C'),
      fullRecord({"", "", "", "", "", "06 1"}, 'T', 'F')};
  const vcard::ReadResult r = vcard::read(vcard::write(table));
  QVERIFY(!r.error);
  contact::ImportPlan plan;
  QVERIFY(contact::planImport(RecordTable(), r.contacts, plan));
  QCOMPARE(plan.records.size(), table.size());
  // A record without a name comes back named after its number.
  RecordTable expected = table;
  // The import gives a nameless contact its number as the name, so this one field differs from
  // what was written.
  expected[2].set(RecordRubrica::Nominativo, "06 1");
  for (std::size_t i = 0; i < table.size(); ++i) QVERIFY2(plan.records[i] == expected[i], std::to_string(i).c_str());
}

QTEST_GUILESS_MAIN(TestVCard)
#include "test_vcard.moc"

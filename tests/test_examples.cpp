// The sample listing shipped in examples/ converts as the README says.
#include <QtTest>

#include "TestSupport.h"
#include "model/Listing.h"

// Checks how entries of a listing become address book records. Each data row gives the index of an
// entry in the sample file and the name, address, town and phone expected from it. The test parses
// the whole file again for each row, converts that one entry and compares the fields byte for
// byte, so the order of entries in the sample is part of what is expected.
class TestExamples : public QObject {
  Q_OBJECT
 private slots:
  void sampleListingConverts_data();
  void sampleListingConverts();
};

void TestExamples::sampleListingConverts_data() {
  QTest::addColumn<int>("entry");
  QTest::addColumn<QByteArray>("nominativo");
  QTest::addColumn<QByteArray>("indirizzo");
  QTest::addColumn<QByteArray>("citta");
  QTest::addColumn<QByteArray>("telefono");
  QTest::newRow("street after v.") << 0 << QByteArray("BIANCHI LUCA") << QByteArray("VIA ROMA 5") << QByteArray("LECCE")
                                   << QByteArray("0832123456");
  QTest::newRow("quoted name with a comma") << 1 << QByteArray("ROSSI, MARIA") << QByteArray("VIA TRINCHESE 12")
                                            << QByteArray("LECCE") << QByteArray("0832 654321");
  // Expected text is in Windows-1252, one byte a letter: D2 is the accented O, C0 the accented A.
  QTest::newRow("accented letters, 1252") << 3 << QByteArray("NICOL\xD2 CARIT\xC0") << QByteArray("VIA OBERDAN 7")
                                          << QByteArray("GALATINA") << QByteArray("0836111222");
  // Without a name the address fills the name field with a star added, while the address field
  // keeps it plain.
  QTest::newRow("no name: the address") << 5 << QByteArray("VIA CAVOUR 9*") << QByteArray("VIA CAVOUR 9")
                                        << QByteArray("NARD\xD2") << QByteArray("0833998877");
}

void TestExamples::sampleListingConverts() {
  QFETCH(int, entry);
  QFETCH(QByteArray, nominativo);
  QFETCH(QByteArray, indirizzo);
  QFETCH(QByteArray, citta);
  QFETCH(QByteArray, telefono);
  ListingTable righe;
  const auto e = listing::parse(readBytes(EXAMPLES_DIR "/elenco-esempio.txt"), righe);
  QVERIFY2(!e, e ? e->description.c_str() : "");
  // Checked ahead of the indexing below: a failed comparison leaves the test, so indexes 0 to 5
  // exist once this has passed.
  QCOMPARE(righe.size(), std::size_t{6});
  RecordRubrica r;
  listing::convertEntry(righe[static_cast<std::size_t>(entry)], "73100", r);
  QCOMPARE(QByteArray::fromStdString(r.text(RecordRubrica::Nominativo)), nominativo);
  QCOMPARE(QByteArray::fromStdString(r.text(RecordRubrica::Indirizzo)), indirizzo);
  QCOMPARE(QByteArray::fromStdString(r.text(RecordRubrica::Citta)), citta);
  QCOMPARE(QByteArray::fromStdString(r.text(RecordRubrica::Telefono)), telefono);
  QCOMPARE(QByteArray::fromStdString(r.text(RecordRubrica::Cap)), QByteArray("73100"));
}

QTEST_MAIN(TestExamples)
#include "test_examples.moc"

// The sync decisions on tables: finding records again, what each side's
// change leads to, the limits and guards, the card merge, the files.
#include <QtTest>

#include "RecordSpecs.h"
#include "TestSupport.h"
#include "model/Archive.h"
#include "model/CardText.h"
#include "model/SyncPlan.h"
#include "model/SyncSettings.h"

// Feeds small hand-made tables, states and cards to the sync's decision functions and checks what
// they return, with no server involved. The path follows a sync: match pairs the entries of the
// last state with today's records, toFetch picks the cards worth reading, decide turns all of it
// into a plan, and nextState turns the plan into the state to remember. The entries and the
// matches are parallel lists, so a test that removes from one must remove from the other. The
// remaining tests cover the card merge those plans rest on, the state and settings texts, and
// which server addresses are accepted.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// An entry as an earlier sync would have left it. Positions count from 1, while record indexes
// count from 0. The etag is the same for all, so a listing that says "old" means a card unchanged
// since.
SyncEntry entry(const std::string& spec, int position, const std::string& href = "") {
  SyncEntry e;
  e.href = href.empty() ? "/ab/" + std::to_string(position) + ".vcf" : href;
  e.etag = "\"old\"";
  e.uid = "u" + std::to_string(position);
  e.local = true;
  e.record = rec(spec);
  e.position = position;
  return e;
}

int counter = 0;
// Passed to decide as its source of UIDs: predictable, and without repeats over the whole run
// because the counter is never reset.
std::string nextUid() { return "urn:uuid:n" + std::to_string(++counter); }

// Holds what a careless rewrite would lose: a label tied to the e-mail by the group item1, three
// numbers of different types, a note folded in the middle of a word, a photo, and a category that
// sits beside the mapped one.
const char kPhotoCard[] =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u1\r\nFN:ROSSI MARIO\r\nN:Rossi;Mario;;;\r\n"
    "item1.EMAIL;TYPE=INTERNET:old@example.com\r\nitem1.X-ABLabel:lavoro\r\n"
    "TEL;TYPE=WORK,VOICE,PREF:06123\r\nTEL;TYPE=HOME:0699999\r\nTEL;TYPE=CELL:3331112222\r\n"
    "NOTE:una nota molto lunga che va a capo perché supera la larghezza di una riga di un vCard e c\r\n"
    " ontinua qui\r\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAA=\r\n"
    "CATEGORIES:VIP,Cliente\r\nEND:VCARD\r\n";

}  // namespace

// Each slot builds its own tables, and those with a _data partner run once per row. Only the UID
// counter is shared, and no check depends on its value.
class TestSyncPlan : public QObject {
  Q_OBJECT
 private slots:
  void match_data() {
    QTest::addColumn<QStringList>("synced");  // "spec@position"
    QTest::addColumn<QStringList>("records");
    // One number per synced entry, in the entries' order: the index of the record it was found in,
    // or -1 when it is gone.
    QTest::addColumn<std::vector<int>>("expected");
    // VERDI was third and is now at index 1, so place alone does not decide; BIANCHI has no record
    // left and gets -1.
    QTest::newRow("Cancella moved the last record into the hole")
        << QStringList{"ROSSI|06|A@1", "BIANCHI|02|B@2", "VERDI|011|C@3"} << QStringList{"ROSSI|06|A", "VERDI|011|C"}
        << std::vector<int>{0, -1, 1};
    // Telephone and address both differ, yet the name is enough.
    QTest::newRow("an edit that keeps the name")
        << QStringList{"ROSSI|06|A@1"} << QStringList{"ROSSI|07|VIA NUOVA"} << std::vector<int>{0};
    QTest::newRow("a new name, the same telephone")
        << QStringList{"ROSSI|06|A@1"} << QStringList{"ROSSO|06|A"} << std::vector<int>{0};
    // The shared address A is not enough to link them, so the old entry counts as deleted and NERI
    // as new.
    QTest::newRow("new name and new telephone: another contact")
        << QStringList{"ROSSI|06|A@1"} << QStringList{"NERI|09|A"} << std::vector<int>{-1};
    // The first entry had place 2, which is index 1, so the answer is {1, 0} although the contents
    // cannot tell the two apart.
    QTest::newRow("equal records go by their place")
        << QStringList{"ROSSI|06|A@2", "ROSSI|06|A@1"} << QStringList{"ROSSI|06|A", "ROSSI|06|A"}
        << std::vector<int>{1, 0};
    // The addresses differ everywhere, so nothing matches exactly: entry 0 with 06 goes to record
    // 1, entry 1 with 07 to record 0.
    QTest::newRow("the same name twice: the telephone decides")
        << QStringList{"ROSSI|06|A@1", "ROSSI|07|B@2"} << QStringList{"ROSSI|07|X", "ROSSI|06|Y"}
        << std::vector<int>{1, 0};
    // Record 0 shares name and telephone with both entries. Taken in order, entry 0 would claim it
    // and miss its exact copy at index 1; with exact matches first, record 0 is left for entry 1.
    QTest::newRow("an exact match is taken before a name match")
        << QStringList{"ROSSI|06|A@1", "ROSSI|06|B@2"} << QStringList{"ROSSI|06|C", "ROSSI|06|A"}
        << std::vector<int>{1, 0};
  }
  void match() {
    QFETCH(QStringList, synced);
    QFETCH(QStringList, records);
    QFETCH(std::vector<int>, expected);
    std::vector<SyncEntry> entries;
    for (const QString& s : synced) {
      // The place follows the last @, so a spec may itself contain one.
      const auto at = s.lastIndexOf('@');
      entries.push_back(entry(s.left(at).toStdString(), s.mid(at + 1).toInt()));
    }
    QCOMPARE(syncplan::match(table(records), entries), expected);
  }

  void zeroBytesAndBlanksAreTheSameContent() {
    RecordRubrica converted = rec("ROSSI|06|A");
    // Clears bytes 84 to 95, the end being exclusive. The second check below shows that the
    // comparison still sees a real difference.
    std::fill(converted.bytes.begin() + 84, converted.bytes.begin() + 96, '\0');
    QVERIFY(cardtext::sameContent(converted, rec("ROSSI|06|A")));
    QVERIFY(!cardtext::sameContent(rec("ROSSI|06|A"), rec("ROSSI|06|B")));
  }

  // Each side is compared with the last synced state, not with the other side, which is how an
  // edit here is told from an edit there.
  void decide_data() {
    QTest::addColumn<QString>("local");   // same, edited, deleted
    QTest::addColumn<QString>("server");  // same, edited, photo (unmapped only), deleted
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing changed") << "same"
                                     << "same"
                                     << "keep";
    QTest::newRow("edited here") << "edited"
                                 << "same"
                                 << "upload";
    QTest::newRow("edited there") << "same"
                                  << "edited"
                                  << "download";
    // The etag is new but the fields a record maps are the same, so there is nothing to bring
    // down.
    QTest::newRow("photo added there") << "same"
                                       << "photo"
                                       << "keep";
    QTest::newRow("edited here, photo added there") << "edited"
                                                    << "photo"
                                                    << "upload";
    QTest::newRow("edited on both sides") << "edited"
                                          << "edited"
                                          << "conflict";
    QTest::newRow("deleted here") << "deleted"
                                  << "same"
                                  << "delete there";
    QTest::newRow("deleted there") << "same"
                                   << "deleted"
                                   << "delete here";
    QTest::newRow("deleted on both sides") << "deleted"
                                           << "deleted"
                                           << "nothing";
    // A deletion never silently beats an edit: this row and the next, its mirror, both end as a
    // conflict.
    QTest::newRow("deleted here, edited there") << "deleted"
                                                << "edited"
                                                << "conflict";
    QTest::newRow("edited here, deleted there") << "edited"
                                                << "deleted"
                                                << "conflict";
  }
  void decide() {
    QFETCH(QString, local);
    QFETCH(QString, server);
    QFETCH(QString, expected);
    const std::string href = "/ab/1.vcf";
    SyncState state{"/ab/", "", {entry("ROSSI|06|A", 1, href)}};
    const std::string synced = cardtext::fromRecord(state.entries[0].record, "u1");
    RecordTable t;
    // For "deleted" neither line adds a record, so the table stays empty and match gives -1.
    if (local == "same") t.push_back(rec("ROSSI|06|A"));
    if (local == "edited") t.push_back(rec("ROSSI|07|A"));
    syncplan::Listing listing;
    syncplan::Fetched fetched;
    // A card deleted on the server is simply absent from the listing and from the fetched cards.
    if (server != "deleted") {
      std::string text = synced;
      // The server's edit makes the telephone 08 while the local one makes it 07, so the row
      // edited on both sides holds two different changes.
      if (server == "edited") text = cardtext::merge(synced, rec("ROSSI|08|A"), rec("ROSSI|06|A"));
      if (server == "photo") text.insert(text.find("END:VCARD"), "PHOTO;ENCODING=b:AAAA\r\n");
      // A photo alone also gives a new etag: the etag says that something changed, and only the
      // card's text says what.
      const std::string etag = server == "same" ? "\"old\"" : "\"new\"";
      listing[href] = etag;
      fetched[href] = {etag, text, cardtext::toRecord(text)};
    }
    const auto plan = syncplan::decide(t, state, syncplan::match(t, state.entries), listing, fetched, {}, nextUid);
    // Later lines override earlier ones, so a plan with several lists filled reports the last of
    // them, and a conflict wins over everything.
    QString got = "nothing";
    if (!plan.keeps.empty()) got = "keep";
    if (!plan.uploads.empty()) got = "upload";
    if (!plan.downloads.empty()) got = "download";
    if (!plan.serverDeletes.empty()) got = "delete there";
    if (!plan.localDeletes.empty()) got = "delete here";
    if (!plan.conflicts.empty()) got = "conflict";
    QCOMPARE(got, expected);
    // The upload has to start from the card just fetched; one made from the record alone would
    // wipe the photo the other side added.
    if (got == "upload" && server == "photo") QVERIFY(plan.uploads[0].card.find("PHOTO") != std::string::npos);
  }

  // The state is empty, so nothing is linked yet. BIANCHI, record 1, equals the card and is only
  // kept, where a plain first sync would upload it and download its double; ROSSI, record 0, still
  // goes up.
  void newRecordEqualToAnUnclaimedCardIsLinked() {
    const RecordTable t = table({"ROSSI|06|A", "BIANCHI|02|B"});
    const std::string text = cardtext::fromRecord(t[1], "x");
    const syncplan::Listing listing{{"/ab/x.vcf", "\"1\""}};
    const syncplan::Fetched fetched{{"/ab/x.vcf", {"\"1\"", text, cardtext::toRecord(text)}}};
    const auto plan = syncplan::decide(t, SyncState{"/ab/", "", {}}, {}, listing, fetched, {}, nextUid);
    QCOMPARE(plan.uploads.size(), std::size_t(1));
    QCOMPARE(plan.uploads[0].record, 0);
    QCOMPARE(plan.keeps.size(), std::size_t(1));
    QCOMPARE(plan.keeps[0].record, 1);
    QVERIFY(plan.downloads.empty());
  }

  // With no free record the card cannot come down, but the uploads go on, one for each record. The
  // next state remembers the card through an entry that is not local.
  void aFullArchiveLeavesNewCardsOnTheServer() {
    const RecordTable t(archive::MaxRecords, rec("ROSSI|06|A"));
    const std::string text = cardtext::fromRecord(rec("NERI|09|N"), "x");
    const syncplan::Listing listing{{"/ab/x.vcf", "\"1\""}};
    const syncplan::Fetched fetched{{"/ab/x.vcf", {"\"1\"", text, cardtext::toRecord(text)}}};
    const auto plan = syncplan::decide(t, SyncState{"/ab/", "", {}}, {}, listing, fetched, {}, nextUid);
    QCOMPARE(plan.leftOnServer, 1);
    QVERIFY(plan.downloads.empty());
    QCOMPARE(plan.uploads.size(), std::size_t(archive::MaxRecords));
    const SyncState next = syncplan::nextState({}, t, plan, {{}, {}, true});
    // The 1L matches the signed count type that count_if returns, since QCOMPARE wants the same
    // type on both sides.
    QCOMPARE(std::count_if(next.entries.begin(), next.entries.end(), [](const SyncEntry& e) { return !e.local; }), 1L);
  }

  // A book larger than the archive: the cards left over are fetched again
  // only when they changed or could now come down or be linked.
  void cardsLeftOnTheServerAreFetchedAgainOnlyWhenUseful_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("fetched");
    QTest::newRow("nothing changed") << "" << false;
    QTest::newRow("the card changed there") << "etag" << true;
    QTest::newRow("room in the archive again") << "room" << true;
    // The record whose card vanished will be deleted here, which frees a place for the card left
    // over.
    QTest::newRow("a card deleted on the server") << "deleted there" << true;
    // The unclaimed record might equal the card left over, and only the card's text can tell.
    QTest::newRow("a record no card claims") << "new record" << true;
  }
  void cardsLeftOnTheServerAreFetchedAgainOnlyWhenUseful() {
    QFETCH(QString, change);
    QFETCH(bool, fetched);
    const std::size_t full = static_cast<std::size_t>(archive::MaxRecords);
    RecordTable t(full, rec("ROSSI|06|A"));
    SyncState st{"/ab/", "", {}};
    syncplan::Listing listing;
    std::vector<int> matches;
    // Fills the archive to its limit with synced records, entry i matched to record i and every
    // etag unchanged, so that nothing but the row's change can call for a fetch.
    for (std::size_t i = 0; i < full; ++i) {
      st.entries.push_back(entry("ROSSI|06|A", static_cast<int>(i + 1)));
      listing[st.entries.back().href] = st.entries.back().etag;
      matches.push_back(static_cast<int>(i));
    }
    SyncEntry left;
    left.href = "/ab/left.vcf";
    left.etag = "\"1\"";
    left.uid = "left";
    st.entries.push_back(left);
    // No record holds this card, yet it needs its own slot to keep matches in step with the
    // entries.
    matches.push_back(-1);
    listing[left.href] = change == "etag" ? "\"2\"" : "\"1\"";
    // Record, listing, entry and match of the last synced card go together. Its index is full - 1,
    // because the card left over was added after it at index full.
    if (change == "room") {
      t.pop_back();
      listing.erase(st.entries[full - 1].href);
      st.entries.erase(st.entries.begin() + static_cast<std::ptrdiff_t>(full - 1));
      matches.erase(matches.begin() + static_cast<std::ptrdiff_t>(full - 1));
    } else if (change == "deleted there") {
      // The entry and its record stay: an entry missing from the listing is how a deletion on the
      // server appears.
      listing.erase(st.entries[0].href);
    } else if (change == "new record") {
      matches[0] = -1;
    }
    const std::vector<std::string> want = syncplan::toFetch(t, st, matches, listing);
    QCOMPARE(std::count(want.begin(), want.end(), left.href), fetched ? 1L : 0L);
    // The total matters too: the unchanged, synced cards must not be fetched along with it.
    QCOMPARE(want.size(), std::size_t(fetched ? 1 : 0));
    if (fetched) return;
    // Not fetched, still remembered: its entry goes on with its etag and UID.
    const auto plan = syncplan::decide(t, st, matches, listing, {}, {}, nextUid);
    // Decided with no fetched text at all, the card must still count as left over and not as
    // deleted.
    QCOMPARE(plan.leftOnServer, 1);
    const SyncState next = syncplan::nextState(st, t, plan, {{}, {}, true});
    const auto kept =
        std::find_if(next.entries.begin(), next.entries.end(), [&](const SyncEntry& e) { return e.href == left.href; });
    QVERIFY(kept != next.entries.end());
    QVERIFY(!kept->local);
    QCOMPARE(kept->etag, left.etag);
    QCOMPARE(kept->uid, left.uid);
  }

  void mergeKeepsWhatTheRecordDoesNotMap() {
    const RecordRubrica before = *cardtext::toRecord(kPhotoCard);
    RecordRubrica now = before;
    now.set(RecordRubrica::Telefono, "06777");
    now.set(RecordRubrica::EMail, "new@example.com");
    // The merge compares now with before and rewrites only the properties whose fields differ,
    // here the telephone and the e-mail.
    const std::string out = cardtext::merge(kPhotoCard, now, before);
    // The note is looked for across its fold, so the lines must stay broken exactly where they
    // were.
    for (const char* kept :
         {"FN:ROSSI MARIO\r\n", "N:Rossi;Mario;;;\r\n", "TEL;TYPE=HOME:0699999\r\n", "TEL;TYPE=CELL:3331112222\r\n",
          "item1.X-ABLabel:lavoro\r\n", "e c\r\n ontinua qui\r\n",
          "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAA=\r\n", "CATEGORIES:VIP,Cliente\r\n", "UID:u1\r\n"})
      QVERIFY2(out.find(kept) != std::string::npos, kept);
    // The group item1 and the TYPE stay with the new value; without the group the label "lavoro"
    // would belong to nothing.
    QVERIFY(out.find("item1.EMAIL;TYPE=INTERNET:new@example.com\r\n") != std::string::npos);
    QVERIFY(out.find("TEL;TYPE=WORK,VOICE,PREF:06777\r\n") != std::string::npos);
    QVERIFY(cardtext::sameContent(*cardtext::toRecord(out), now));
  }

  void mergeOfCodesAndRemovals_data() {
    // An index into the fields array of the test below: 1 is the address, 5 the telephone, 7 the
    // number to dial, 8 the type.
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("present");
    QTest::addColumn<QString>("absent");
    // The preference moves: the mobile gains a TYPE=PREF of its own and the work number loses the
    // one it had.
    QTest::newRow("dial the mobile") << 7 << "F"
                                     << "TEL;TYPE=CELL;TYPE=PREF:3331112222"
                                     << "VOICE,PREF";
    // Only the category that the record maps is replaced; VIP stays in the same list.
    QTest::newRow("a supplier now") << 8 << "F"
                                    << "CATEGORIES:VIP,Fornitore"
                                    << "Cliente";
    // The card's other number is what the telephone field shows from now on.
    QTest::newRow("telephone emptied") << 5 << ""
                                       << "TEL;TYPE=HOME:0699999"
                                       << "06123";
    // The absent text starts with a line break because FN:ROSSI MARIO contains N:ROSSI and would
    // match without it.
    QTest::newRow("an untouched name keeps its parts") << 1 << "VIA VERDI 3"
                                                       << "N:Rossi;Mario;;;"
                                                       << "\nN:ROSSI";
  }
  void mergeOfCodesAndRemovals() {
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(QString, present);
    QFETCH(QString, absent);
    const RecordRubrica before = *cardtext::toRecord(kPhotoCard);
    RecordRubrica now = before;
    const Field fields[] = {RecordRubrica::Nominativo, RecordRubrica::Indirizzo, RecordRubrica::Cap,
                            RecordRubrica::Citta,      RecordRubrica::Prov,      RecordRubrica::Telefono,
                            RecordRubrica::Fax,        RecordRubrica::Chiamata,  RecordRubrica::Tipo};
    now.set(fields[field], value.toStdString());
    const std::string out = cardtext::merge(kPhotoCard, now, before);
    QVERIFY2(out.find(present.toStdString()) != std::string::npos, out.c_str());
    QVERIFY2(out.find(absent.toStdString()) == std::string::npos, out.c_str());
    // With the work number gone, reading the card back finds the home number, so the record
    // expected is not the emptied one.
    if (field == 5) now.set(RecordRubrica::Telefono, "0699999");
    QVERIFY(cardtext::sameContent(*cardtext::toRecord(out), now));
  }

  void stateFileRoundTripAndDamage() {
    SyncState s{"/ab/",
                "tok\ten",
                {entry("ROSSI|06|A", 1, "/ab/a\tb%.vcf"), SyncEntry{"/ab/far.vcf", "\"9\"", "", false, {}, 0}}};
    const auto back = syncstate::parse(syncstate::serialize(s));
    QVERIFY(back);
    QCOMPARE(back->token, s.token);
    QCOMPARE(back->entries.size(), std::size_t(2));
    QCOMPARE(back->entries[0].href, s.entries[0].href);
    QVERIFY(back->entries[0].record == s.entries[0].record);
    QVERIFY(!back->entries[1].local);
    const std::string bytes = syncstate::serialize(s);
    // Four bytes short must give no state at all, not a shorter one: entries lost without notice
    // would make synced cards look new.
    QVERIFY(!syncstate::parse(bytes.substr(0, bytes.size() - 4)));  // cut short
    // Only the file's own extension changes; the dot in the folder b.c is left alone.
    QCOMPARE(syncstate::pathFor("/a/b.c/Rubrica2.dat"), std::string("/a/b.c/Rubrica2.sync"));
  }

  void settingsRoundTrip() {
    syncsettings::Accounts a;
    // Fills the second account only, so that the check on back[0] shows the accounts do not run
    // into each other.
    a[1] = SyncAccount{"https://dav.example.com/", "mario", true, "/mario/rubrica/", {"ab12", "cd34"}, ""};
    const auto back = syncsettings::parse(syncsettings::serialize(a));
    QCOMPARE(back[1].server, a[1].server);
    QCOMPARE(back[1].user, a[1].user);
    QVERIFY(back[1].enabled);
    QCOMPARE(back[1].addressBook, a[1].addressBook);
    QCOMPARE(back[1].fingerprints, a[1].fingerprints);
    QVERIFY(back[0].server.empty());
    // Without its first letter the word is found with a capital or a small p: the settings text
    // must not even name a password.
    QVERIFY(syncsettings::serialize(a).find("assword") == std::string::npos);
  }

  void addressesAllowed_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https anywhere") << "https://dav.example.com/" << true;
    QTest::newRow("http to this machine") << "http://127.0.0.1:5232/" << true;
    QTest::newRow("http to localhost") << "http://localhost/dav/" << true;
    QTest::newRow("http across a network") << "http://dav.example.com/" << false;
    // The host has to match as a whole, since this one starts like a loopback and is resolved like
    // any other name.
    QTest::newRow("a name that only starts like a loopback") << "http://127.0.0.1.example.com/" << false;
    QTest::newRow("another scheme") << "ftp://127.0.0.1/" << false;
    // Refused although it is https, so the scheme alone does not make an address acceptable.
    QTest::newRow("credentials in the address") << "https://u:p@dav.example.com/" << false;
    QTest::newRow("nothing") << "" << false;
    // Plain http only where no resolver is asked: every other spelling needs https.
    QTest::newRow("loopback, another address of it") << "http://127.0.0.2:8080/dav/" << true;
    QTest::newRow("loopback, the last one") << "http://127.255.255.254/" << true;
    QTest::newRow("localhost with its dot") << "http://localhost.:5232/" << true;
    QTest::newRow("localhost in capitals") << "http://LocalHost/" << true;
    QTest::newRow("ipv6 loopback") << "http://[::1]:5232/" << true;
    QTest::newRow("a fifth part") << "http://127.0.0.1.2/" << false;
    QTest::newRow("a trailing dot") << "http://127.0.0.1./" << false;
    QTest::newRow("an octet beyond 255") << "http://127.999.1.1/" << false;
    QTest::newRow("three parts") << "http://127.0.1/" << false;
    QTest::newRow("a shortened form") << "http://127.1/" << false;
    QTest::newRow("a leading zero") << "http://127.0.0.01/" << false;
    // 0177 is octal for 127, and 0x7f in the next row is hex for it; the address is the loopback
    // but the spelling is refused.
    QTest::newRow("octal spelling") << "http://0177.0.0.1/" << false;
    QTest::newRow("hex spelling") << "http://0x7f.0.0.1/" << false;
    QTest::newRow("a whole number") << "http://2130706433/" << false;
    QTest::newRow("another network") << "http://128.0.0.1/" << false;
    QTest::newRow("a name under localhost") << "http://a.localhost/" << false;
    QTest::newRow("another ipv6 address") << "http://[::2]/" << false;
    // The same address as [::1], yet only the short spelling passes.
    QTest::newRow("ipv6 spelled out") << "http://[0:0:0:0:0:0:0:1]/" << false;
    QTest::newRow("ipv4 inside ipv6") << "http://[::ffff:127.0.0.1]/" << false;
    QTest::newRow("a port in letters") << "http://127.0.0.1:http/" << false;
    QTest::newRow("a backslash") << "http://127.0.0.1\\evil.example/" << false;
    QTest::newRow("https with any name") << "https://127.0.0.1.example.com/" << true;
  }
  void addressesAllowed() {
    QFETCH(QString, address);
    QFETCH(bool, allowed);
    // addressProblem returns a value only when it objects, so an empty result means allowed; the
    // wording of the objection is not checked.
    QCOMPARE(!syncsettings::addressProblem(address.toStdString()).has_value(), allowed);
  }
};

QTEST_GUILESS_MAIN(TestSyncPlan)
#include "test_syncplan.moc"

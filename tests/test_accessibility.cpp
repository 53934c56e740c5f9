// What a screen reader finds in every window: a name for each control a
// person can use, the status bar's parts as its texts, the links, and no
// decoration.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>

#include "MainWindowFixture.h"
#include "forms/ConverFrm.h"
#include "forms/ElencoFrm.h"
#include "forms/InfoFrm.h"
#include "forms/PersFrm.h"
#include "forms/PrintOptionsDialog.h"
#include "model/Constants.h"

namespace {

bool interactive(QAccessible::Role r) {
  switch (r) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::ScrollBar:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::List:
    case QAccessible::Link:
    case QAccessible::MenuItem:
    case QAccessible::ButtonMenu:
      return true;
    default:
      return false;
  }
}

struct Node {
  QAccessibleInterface* iface;
  QString name;
};

// Every node a screen reader shows; the parts of a combo box or a list are
// read as that one control.
void walk(QAccessibleInterface* i, QList<Node>& out) {
  if (!i || !i->isValid() || i->state().invisible) return;
  out << Node{i, i->text(QAccessible::Name)};
  const QAccessible::Role r = i->role();
  if (r == QAccessible::ComboBox || r == QAccessible::List) return;
  for (int c = 0; c < i->childCount(); ++c) walk(i->child(c), out);
}

QList<Node> tree(QWidget* window) {
  QList<Node> all;
  walk(QAccessible::queryAccessibleInterface(window), all);
  if (all.size() < 4) qFatal("the tree of %s is nearly empty", qPrintable(window->objectName()));
  return all;
}

// Fails on the first control without a name or with another's name.
void checkNames(QWidget* window) {
  QStringList seen;
  for (const Node& n : tree(window)) {
    const bool usable = interactive(n.iface->role()) || n.iface->state().focusable;
    if (!usable || n.iface->role() == QAccessible::Client || n.iface->role() == QAccessible::Dialog) continue;
    const QString what = n.iface->object() ? n.iface->object()->objectName() : n.name;
    QVERIFY2(!n.name.trimmed().isEmpty(), qPrintable(QStringLiteral("no name: ") + what));
    QVERIFY2(!seen.contains(n.name), qPrintable(QStringLiteral("name twice: ") + n.name));
    seen << n.name;
  }
}

// Lines one or two pixels thin are decoration: none may reach the tree.
void checkNoLines(QWidget* window) {
  for (const Node& n : tree(window)) {
    const QRect r = n.iface->rect();
    if (n.iface->role() == QAccessible::Window || r.isEmpty()) continue;
    QVERIFY2(r.width() > 2 && r.height() > 2,
             qPrintable(QStringLiteral("a line in the tree: ") +
                        (n.iface->object() ? n.iface->object()->objectName() : n.name)));
  }
}

QString nameOf(QObject* o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name); }

QAccessibleInterface* findRole(QWidget* window, QAccessible::Role role) {
  for (const Node& n : tree(window))
    if (n.iface->role() == role) return n.iface;
  return nullptr;
}

struct Events {
  static inline QList<std::tuple<QAccessible::Event, QObject*, int>> seen;
  static void record(QAccessibleEvent* e) { seen << std::make_tuple(e->type(), e->object(), e->child()); }
};

}  // namespace

class TestAccessibility : public QObject {
  Q_OBJECT
 private slots:
  void mainWindowNames() {
    MainWindowFixture m;
    checkNames(m.frm.get());
    checkNoLines(m.frm.get());
    // Each field is named by its caption.
    for (int i = 0; i < 9; ++i) {
      QCOMPARE(nameOf(m.txt(i)), m.child<QLabel>(QStringLiteral("RubricaLbl_%1").arg(i))->text());
      QCOMPARE(QAccessible::queryAccessibleInterface(m.txt(i))->role(), QAccessible::EditableText);
    }
    QCOMPARE(nameOf(m.combo()), QStringLiteral("Elenco nominativi"));
    // The embossed author label is read once.
    int autore = 0;
    for (const Node& n : tree(m.frm.get())) autore += n.name == QStringLiteral("by gr-soft");
    QCOMPARE(autore, 1);
  }

  void statusBarReadsItsParts() {
    MainWindowFixture m;
    QAccessibleInterface* bar = findRole(m.frm.get(), QAccessible::StatusBar);
    QVERIFY(bar);
    QCOMPARE(bar->object(), m.bar());
    QCOMPARE(bar->childCount(), 2);
    QCOMPARE(bar->child(0)->text(QAccessible::Name), QStringLiteral("Buon lavoro da Gruppo Rubrica, GR-Soft!"));
    QCOMPARE(bar->child(1)->text(QAccessible::Name), QStringLiteral("Rubrica"));
    QCOMPARE(bar->child(0)->parent(), bar);
    QCOMPARE(bar->indexOfChild(bar->child(1)), 1);
    QVERIFY(bar->child(1)->rect().width() > 90);

    // A new hint is announced once; the same hint again is not. Screen
    // readers hear it with the bar's signal (the event itself reaches only
    // a running accessibility bridge, which the offscreen platform has not).
    Events::seen.clear();
    QAccessible::installUpdateHandler(&Events::record);
    QList<int> changed;
    connect(m.bar(), &BarraStato::partTextChanged, this, [&changed](int part) { changed << part; });
    m.frm->MostraSuggerimento(m.cmd(3));
    m.frm->MostraSuggerimento(m.cmd(3));
    m.archiveItem(1)->trigger();
    QAccessible::installUpdateHandler(nullptr);
    QCOMPARE(bar->child(0)->text(QAccessible::Name), QStringLiteral("Cerca nell'archivio il record specificato"));
    QCOMPARE(bar->child(1)->text(QAccessible::Value), QStringLiteral("Rubrica Due"));
    QCOMPARE(changed, (QList<int>{0, 1}));
    if (QAccessible::isActive()) {
      QList<int> announced;
      for (const auto& [type, object, child] : Events::seen)
        if (type == QAccessible::NameChanged && object == m.bar()) announced << child;
      QCOMPARE(announced, changed);
    }
  }

  void settingsNames() {
    MainWindowFixture m(false);
    PersFrm d(m.state, m.fake);
    d.show();
    checkNames(&d);
    checkNoLines(&d);
    const std::pair<QWidget*, QString> campi[] = {
        {d.Intest1Txt, "Primo rigo dell'intestazione:"},
        {d.Intest2Txt, "Secondo rigo dell'intestazione:"},
        {d.IndirTxt, "Indirizzo (Via e numero civico):"},
        {d.CapTxt, "C.A.P. "},
        {d.LocalitaTxt, QString::fromUtf8("Località")},
        {d.ProvTxt, "Provincia:"},
        {d.TelefonoTxt, "Numero di telefono:"},
        {d.FaxTxt, "Numero di Telefax:"},
        {d.AddsTxt, "Comandi aggiuntivi:"},
        {d.PortaScroll, "Porta:"},
    };
    for (const auto& [campo, nome] : campi) QCOMPARE(nameOf(campo), nome);
    // The access key's ampersand is no part of a name.
    QCOMPARE(nameOf(d.SalvaCmd), QStringLiteral("Salva ed Esci"));
  }

  void listWindowNames() {
    MainWindowFixture m(false);
    writeBytes(m.archive(), recordsBytes({makeRecord("ROSSI MARIO"), makeRecord("VERDI")}));
    m.state.NomeRubrica = "Rubrica";
    ElencoFrm d(m.state, m.fake);
    d.show();
    checkNames(&d);
    QCOMPARE(nameOf(d.RubricaLst), QStringLiteral("Elenco nominativi in Rubrica"));
  }

  void conversionNames() {
    MainWindowFixture m(false);
    ConverFrm d(m.state, m.fake);
    d.show();
    checkNames(&d);
    checkNoLines(&d);
    QCOMPARE(nameOf(d.FileInTxt), QStringLiteral("File da leggere"));
    QCOMPARE(nameOf(d.FileOutTxt), QStringLiteral("File convertito da Scrivere"));
    QCOMPARE(nameOf(d.CapTxt), QString::fromUtf8("C.A.P. Città:"));
  }

  void printOptionsNames() {
    for (const auto purpose : {PrintOptionsDialog::Purpose::Print, PrintOptionsDialog::Purpose::Pdf}) {
      PrintOptionsDialog d(purpose);
      d.show();
      checkNames(&d);
    }
  }

  void aboutWindowLinks() {
    MainWindowFixture m(false);
    InfoFrm d(m.state, m.fake);
    d.show();
    checkNames(&d);
    checkNoLines(&d);
    QAccessibleInterface* posta = QAccessible::queryAccessibleInterface(d.lblDescription[1]);
    QAccessibleInterface* sito = QAccessible::queryAccessibleInterface(d.Image1);
    QCOMPARE(posta->role(), QAccessible::Link);
    QCOMPARE(sito->role(), QAccessible::Link);
    QVERIFY(posta->text(QAccessible::Name).contains(QString::fromUtf8(costanti::PostaAutore)));
    QCOMPARE(posta->text(QAccessible::Description), QStringLiteral("Inviami un E-mail!"));
    QVERIFY(posta->state().focusable && sito->state().focusable);
    // A screen reader's "press" opens the link as a click does.
    posta->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    sito->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(m.fake.opened.size(), std::size_t(2));
    QCOMPARE(m.fake.opened[0], std::string("mailto:") + costanti::PostaAutore);
  }

  // The phone-application item: a check item whose state a screen reader
  // reads, ticked or not, and that ticks it when pressed.
  void phoneItemIsACheckItem() {
    MainWindowFixture m;
    QAction* item = m.action(QStringLiteral("mnuTelefono"));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(item);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::CheckBox);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Chiama con l'applicazione telefono"));
    QVERIFY(a->state().checkable);
    QVERIFY(!a->state().checked);
    QVERIFY(a->parent() && a->parent()->role() == QAccessible::PopupMenu);
    a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(item->isChecked());
    QVERIFY(a->state().checked);
  }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"

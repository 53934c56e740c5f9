#include "forms/NameListRead.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "forms/BackgroundRead.h"
#include "forms/FormHelpers.h"
#include "forms/NameChooser.h"
#include "forms/RubricaMdl.h"
#include "model/FileSystem.h"
#include "model/ProgramState.h"
#include "platform/Platform.h"

namespace {

// Records shown before the whole archive is in: more than the list shows.
constexpr std::size_t kTesta = 64;

}  // namespace

NameListRead::NameListRead(ProgramState& state, Platform& platform, NameChooser& chooser, QWidget* window,
                           std::function<void()> emptied)
    : QObject(window), state_(state), platform_(platform), chooser_(chooser), window_(window),
      emptied_(std::move(emptied)) {
  connect(&chooser_, &NameChooser::choosing, this, &NameListRead::takeIn);
  connect(&chooser_, &NameChooser::listHidden, this, &NameListRead::takeIn);
}

NameListRead::~NameListRead() {
  // The read holds only its own session: it is let finish, never taken in.
  if (lettura_.valid()) lettura_.wait();
}

bool NameListRead::offer() {
  takeIn();
  FileSystem& files = platform_.files();
  // A short archive is loaded whole, as before, without opening it twice.
  FileStat st;
  if (files.stat(state_.FileRubrica, st) || !st.exists || st.length <= kTesta * RecordRubrica::Size) return false;
  std::string dati, ultimo;
  std::uint64_t lunghezza = 0, adesso = 0;
  if (files.openRead(state_.FileRubrica, 0, kTesta * RecordRubrica::Size, dati, lunghezza)) return false;
  // Whole records only: a short last one is for the whole read to make.
  const std::uint64_t conta = lunghezza / RecordRubrica::Size;
  if (conta <= kTesta || conta > static_cast<std::uint64_t>(archive::MaxRecords) ||
      lunghezza % RecordRubrica::Size != 0 || dati.size() < kTesta * RecordRubrica::Size)
    return false;
  // The last record too: the list takes its lines' size from it.
  if (files.openRead(state_.FileRubrica, (conta - 1) * RecordRubrica::Size, RecordRubrica::Size, ultimo, adesso) ||
      adesso != lunghezza || ultimo.size() != RecordRubrica::Size)
    return false;
  testa_.resize(kTesta + 1);
  for (std::size_t i = 0; i < kTesta; ++i)
    std::memcpy(testa_[i].bytes.data(), dati.data() + i * RecordRubrica::Size, RecordRubrica::Size);
  std::memcpy(testa_[kTesta].bytes.data(), ultimo.data(), RecordRubrica::Size);
  // The session the read fills: the program's as it is, but for the table.
  // Its room is made here: memory taken on the reading thread would come
  // from that thread's own heap and stay there.
  auto letta = std::make_shared<ArchiveSession>();
  letta->FileRubrica = state_.FileRubrica;
  letta->NomeRubrica = state_.NomeRubrica;
  letta->NumRecord = state_.NumRecord;
  letta->archiveOnDisk = state_.archiveOnDisk;
  letta->lockOptions = state_.lockOptions;
  letta->Archivio.reserve(static_cast<std::size_t>(conta));
  letta_ = std::move(letta);
  prima_ = sessione();
  // A line past the head asked for before the read is in waits for it.
  const RecordRubrica last = testa_.back();
  testa_.pop_back();
  chooser_.offerHead(testa_, last, static_cast<std::size_t>(conta), [this]() -> const RecordTable* {
    if (!letta_) return nullptr;
    start();
    lettura_.wait();
    return &letta_->Archivio;
  });
  // The read starts once the list is painted: before, it would take from the
  // list being laid out, drawn and shown the very processor time and memory
  // traffic the user waits on.
  chooser_.combo()->view()->viewport()->installEventFilter(this);
  return true;
}

bool NameListRead::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Paint && watched == chooser_.combo()->view()->viewport()) {
    watched->removeEventFilter(this);
    if (letta_) QTimer::singleShot(0, this, &NameListRead::start);
  }
  return QObject::eventFilter(watched, e);
}

// On a thread of its own, taken in as soon as it is done; with no thread to
// be had, it is read when taken in.
void NameListRead::start() {
  if (!letta_ || lettura_.valid()) return;
  FileSystem& files = platform_.files();
  // Taken in already, or still on its way.
  readInBackground(
      this, lettura_, [letta = letta_, &files] { return letta->load(files); }, [this] { return letta_ != nullptr; },
      [this] { takeIn(); });
}

NameListRead::Sessione NameListRead::sessione() const {
  return Sessione{state_.FileRubrica, state_.Archivio.data(), state_.Archivio.size(), state_.NumRecord,
                  state_.archiveOnDisk};
}

void NameListRead::takeIn() {
  if (!letta_) return;
  chooser_.combo()->view()->viewport()->removeEventFilter(this);
  start();  // a line chosen, or the list closed, before it was painted
  const std::shared_ptr<ArchiveSession> letta = std::move(letta_);
  const Result<archive::LoadResult> r = [this] {
    BusyPointer busy(window_);
    return lettura_.get();
  }();
  // Another load or archive meanwhile: that one stands, and the list of
  // what it replaced is closed.
  if (!(sessione() == prima_)) return chooser_.hide();
  // The whole session as that read left it, the table with it.
  static_cast<ArchiveSession&>(state_) = std::move(*letta);
  if (r && *r == archive::LoadResult::Loaded && !state_.Archivio.empty()) {
    if (chooser_.fillIn(state_.Archivio)) return;
    // The archive grew or shrank meanwhile: offered whole while the list is
    // open, else closed with nothing chosen.
    if (chooser_.combo()->view()->window()->isVisible()) return chooser_.offerAll(state_.Archivio);
  }
  // Nothing to list: the list closed first, then the user told why.
  chooser_.hide();
  if (reportLoad(r, platform_, window_) == archive::LoadResult::Empty) emptied_();
}

// Builds frame tables from generated frame lists: time per entry, and heap
// per entry (live and peak, as counted by this binary's operator new, and as
// the allocator's arena sees it).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "support/scoped_console.h"
#include "support/work_folder.h"
#include "textio/io_state.h"
#include "textio/program_stop.h"
#include "textio/text_file.h"
#include "timing/frame_table.h"
#include "timing/pointer_list.h"

namespace {

// Usable bytes of the blocks alive, their peak, and the number of
// allocations, counted by the replaced operator new below.
std::size_t liveBytes = 0;
std::size_t peakBytes = 0;
std::size_t allocations = 0;

void* Counted(void* block) {
  if (block != nullptr) {
    liveBytes += malloc_usable_size(block);
    if (liveBytes > peakBytes) peakBytes = liveBytes;
    ++allocations;
  }
  return block;
}

// Kept out of line: inlined into a delete, the compiler would see a block
// from operator new handed to free.
[[gnu::noinline]] void Uncounted(void* block) {
  if (block == nullptr) return;
  liveBytes -= malloc_usable_size(block);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
  void* block = Counted(std::malloc(size == 0 ? 1 : size));
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Counted(std::malloc(size == 0 ? 1 : size));
}
void operator delete(void* block) noexcept { Uncounted(block); }
void operator delete(void* block, std::size_t) noexcept { Uncounted(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept {
  Uncounted(block);
}

namespace {

// A caption text with the rate and a frame list of `pairs` pairs in a
// temporary folder, removed at the end of the run.
class Inputs {
 public:
  explicit Inputs(long pairs) {
    folder_.Write("x.txt", "25\r\nla la\r\n");
    std::ofstream frames(folder_.At("x.frm"), std::ios::binary);
    for (long i = 0; i < pairs; ++i) {
      frames << i * 12 << ' ' << i * 12 + 7 << "\r\n";
    }
  }
  std::string caption() const { return folder_.At("x.txt"); }
  std::string frames() const { return folder_.At("x.frm"); }

 private:
  WorkFolder folder_;
};

const Inputs& InputsFor(long pairs) {
  static std::map<long, std::unique_ptr<Inputs>> made;
  auto& inputs = made[pairs];
  if (!inputs) inputs = std::make_unique<Inputs>(pairs);
  return *inputs;
}

void FreeTable(FrameTable& table) {
  while (!ListIsEmpty(table)) {
    delete table->item;
    ListDropFirst(table);
  }
}

void BM_BuildFrameTable(benchmark::State& state) {
  const long pairs = state.range(0);
  const Inputs& inputs = InputsFor(pairs);
  ScopedConsole console;

  double liveSum = 0, peakSum = 0, arenaSum = 0, allocationSum = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CaptionText caption;
    TextFile frameFile;
    OpenCaptionText(caption, inputs.caption());
    AssignPath(frameFile, inputs.frames());
    OpenRead(frameFile);
    CheckIo();
    FrameTable table;
    ListInit(table);
    std::size_t liveBefore = liveBytes;
    std::size_t allocationsBefore = allocations;
    peakBytes = liveBytes;
    std::size_t arenaBefore = mallinfo2().uordblks;
    state.ResumeTiming();

    BuildFrameTable(frameFile, caption, table);

    state.PauseTiming();
    liveSum += static_cast<double>(liveBytes - liveBefore);
    peakSum += static_cast<double>(peakBytes - liveBefore);
    arenaSum += static_cast<double>(mallinfo2().uordblks - arenaBefore);
    allocationSum += static_cast<double>(allocations - allocationsBefore);
    FreeTable(table);
    CloseCaptionText(caption);
    CloseFile(frameFile);
    CheckIo();
    state.ResumeTiming();
  }

  double builds = static_cast<double>(state.iterations());
  double entries = builds * static_cast<double>(pairs);
  state.SetItemsProcessed(static_cast<std::int64_t>(entries));
  state.counters["live_B_per_entry"] = liveSum / entries;
  state.counters["peak_B_per_entry"] = peakSum / entries;
  state.counters["arena_B_per_entry"] = arenaSum / entries;
  state.counters["allocs_per_entry"] = allocationSum / entries;
  state.counters["arena_MB"] = arenaSum / builds / 1e6;
  state.SetComplexityN(pairs);
}

BENCHMARK(BM_BuildFrameTable)
    ->Arg(250'000)
    ->Arg(500'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();

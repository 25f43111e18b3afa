// Unit-level benchmarks of the text-reading hot paths, over a generated file
// list of the kind quorvel counts: readChar, skipLine, readInteger, the
// counting loop of the report, and the open probe that every area costs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "areareport.h"
#include "rt/program.h"
#include "rt/textfile.h"

namespace {

constexpr int listEntries = 20000;

std::string listPath;     // FILES.BBS-like list, CR LF lines
std::string numbersPath;  // whole numbers separated by blanks and line ends

// A list line: 14-character name column, size, date, description; every
// ninth entry has a continuation line that begins with blanks.
std::string makeList() {
  std::string text = " Files in this area\r\n";
  unsigned seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
  char name[16];
  char line[160];
  for (int i = 0; i < listEntries; ++i) {
    std::snprintf(name, sizeof name, "F%u.ZIP", next() % 9999999);
    std::snprintf(line, sizeof line, "%-14s%8u  %02u-%02u-9%u  %s\r\n", name, next() % 9999999,
                  next() % 12 + 1, next() % 28 + 1, next() % 10, "Shareware utility, new release");
    text += line;
    if (i % 9 == 4) text += "                                | second line of the description\r\n";
  }
  return text;
}

std::string makeNumbers() {
  std::string text;
  for (int i = 0; i < listEntries * 4; ++i) {
    text += std::to_string((i * 7919) % 10000000);
    text += i % 8 == 7 ? "\r\n" : "  ";
  }
  return text;
}

void writeHostFile(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size() ||
      std::fclose(f) != 0) {
    std::perror(path.c_str());
    std::exit(2);
  }
}

rt::TextFile file;

void openFile(const std::string& path) {
  rt::assign(file, path);
  rt::openRead(file);
}

void readAllChars(benchmark::State& state) {
  std::int64_t bytes = 0;
  for (auto _ : state) {
    openFile(listPath);
    while (!rt::atEnd(file)) {
      benchmark::DoNotOptimize(rt::readChar(file));
      ++bytes;
    }
    rt::close(file);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(readAllChars);

void skipAllLines(benchmark::State& state) {
  std::int64_t lines = 0;
  for (auto _ : state) {
    openFile(listPath);
    while (!rt::atEnd(file)) {
      rt::skipLine(file);
      ++lines;
    }
    rt::close(file);
  }
  state.SetItemsProcessed(lines);
}
BENCHMARK(skipAllLines);

void readAllIntegers(benchmark::State& state) {
  std::int64_t numbers = 0;
  for (auto _ : state) {
    openFile(numbersPath);
    while (!rt::atEnd(file)) {
      benchmark::DoNotOptimize(rt::readInteger(file));
      ++numbers;
    }
    rt::close(file);
  }
  state.SetItemsProcessed(numbers);
}
BENCHMARK(readAllIntegers);

void readAllLines(benchmark::State& state) {
  std::int64_t lines = 0;
  for (auto _ : state) {
    openFile(listPath);
    while (!rt::atEnd(file)) {
      benchmark::DoNotOptimize(rt::readLine(file, 255));
      ++lines;
    }
    rt::close(file);
  }
  state.SetItemsProcessed(lines);
}
BENCHMARK(readAllLines);

// The report's loop over one list: a blank-led line is passed over; an
// entry is its first character, 13 more, the size and the rest of the line.
// The 13 are passed over by skipChars, or by 13 readChar calls.
template <bool bySkipChars>
void countList(benchmark::State& state) {
  std::int64_t entries = 0;
  for (auto _ : state) {
    openFile(listPath);
    int count = 0;
    double bytes = 0;
    while (!rt::atEnd(file)) {
      if (rt::readChar(file) == ' ') {
        rt::skipLine(file);
        continue;
      }
      ++count;
      if constexpr (bySkipChars) {
        rt::skipChars(file, 13);
      } else {
        for (int i = 0; i < 13; ++i) (void)rt::readChar(file);
      }
      bytes += rt::readInteger(file);
      rt::skipLine(file);
    }
    rt::close(file);
    benchmark::DoNotOptimize(bytes);
    entries += count;
  }
  state.SetItemsProcessed(entries);
}
BENCHMARK(countList<true>)->Name("countList");

// quorvel's own counter over the same list, the existence probe included.
void quorvelCountList(benchmark::State& state) {
  std::int64_t entries = 0;
  for (auto _ : state) {
    quorvel::ListCount count = quorvel::countList(listPath);
    benchmark::DoNotOptimize(count.listBytes);
    entries += count.fileCount;
  }
  state.SetItemsProcessed(entries);
}
BENCHMARK(quorvelCountList);
BENCHMARK(countList<false>)->Name("countListByReadChar");

// The existence probe before each list is read: open, close, ioResult.
void probeList(benchmark::State& state) {
  for (auto _ : state) {
    rt::assign(file, listPath);
    rt::unchecked::openRead(file);
    rt::unchecked::close(file);
    benchmark::DoNotOptimize(rt::ioResult());
  }
}
BENCHMARK(probeList);

// The same probe on a name spelled in another case than the host's.
void probeListOtherCase(benchmark::State& state) {
  std::string other = listPath;
  for (std::size_t i = other.rfind('/') + 1; i < other.size(); ++i) {
    other[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(other[i])));
  }
  for (auto _ : state) {
    rt::assign(file, other);
    rt::unchecked::openRead(file);
    rt::unchecked::close(file);
    if (rt::ioResult() != 0) state.SkipWithError("probe in other case failed");
  }
}
BENCHMARK(probeListOtherCase);

}  // namespace

int main(int argc, char** argv) {
  rt::startRuntime(1, argv);
  char directory[] = "/tmp/textread-bench-XXXXXX";
  if (mkdtemp(directory) == nullptr) {
    std::perror("mkdtemp");
    return 2;
  }
  listPath = std::string(directory) + "/FILES.BBS";
  numbersPath = std::string(directory) + "/NUMBERS.TXT";
  writeHostFile(listPath, makeList());
  writeHostFile(numbersPath, makeNumbers());

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::remove(listPath.c_str());
  std::remove(numbersPath.c_str());
  std::remove(directory);
  return 0;
}

// Bandwidth of the serial vector operations at N = 1e7 (80 MB a vector, far
// beyond the caches): every operation is timed beside a plain loop that
// moves the same bytes (same arrays read, same arrays written, in place or
// not), and the table at the end gives the operation's share of that loop's
// bandwidth, from the median of the repetitions. The one-pass column
// operations of a history of order 5 are timed beside the column-by-column
// loops of N_VLinearSum that they replace.
//
// Usage: bench_nvector [N] [Google Benchmark flags]   (default N = 1e7)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "nvector/nvector_serial.h"

namespace {

struct VecDeleter {
  void operator()(_generic_N_Vector *v) const { N_VDestroy(v); }
};
using VecPtr = std::unique_ptr<_generic_N_Vector, VecDeleter>;

// The operands: x nonzero with both signs, w positive weights, id a 0/1
// mask, c constraint codes in {0, +-1, +-2}; z receives results.
constexpr int kOrder = 5;

struct Operands {
  long n = 0;
  VecPtr x, y, w, id, c, z;
  VecPtr columns[kOrder + 1];
  N_Vector zn[kOrder + 1] = {};
  realtype l[kOrder + 1] = {1.0, 1.0, 0.75, 0.3125, 0.0625, 0.00390625};
};

Operands *gOps = nullptr;

void fill(Operands &o, long n) {
  o.n = n;
  for (VecPtr *v : {&o.x, &o.y, &o.w, &o.id, &o.c, &o.z}) v->reset(N_VNew_Serial(n));
  std::mt19937_64 gen(12);
  std::uniform_real_distribution<double> unit(0.1, 1.0);
  const double codes[] = {0.0, 1.0, -1.0, 2.0, -2.0};
  for (long i = 0; i < n; i++) {
    NV_Ith_S(o.x.get(), i) = (gen() & 1) ? unit(gen) : -unit(gen);
    NV_Ith_S(o.y.get(), i) = unit(gen);
    NV_Ith_S(o.w.get(), i) = unit(gen);
    NV_Ith_S(o.id.get(), i) = static_cast<double>(gen() & 1);
    NV_Ith_S(o.c.get(), i) = codes[gen() % 5];
    NV_Ith_S(o.z.get(), i) = 0.0;
  }
  // Repeated predictions let the columns grow to infinity, which the
  // additions take at full speed; only subnormal values would be slow.
  for (int j = 0; j <= kOrder; j++) {
    o.columns[j].reset(N_VNew_Serial(n));
    o.zn[j] = o.columns[j].get();
    for (long i = 0; i < n; i++) NV_Ith_S(o.zn[j], i) = unit(gen);
  }
}

// ---- the operations --------------------------------------------------

using Kernel = void (*)(Operands &);

struct OpCase {
  const char *name;  // operation and the form taken
  const char *loop;  // the plain loop with the same traffic
  Kernel run;
};

template <class T> void keep(T value) { benchmark::DoNotOptimize(value); }

const OpCase kOps[] = {
    {"LinearSum", "r2w1", [](Operands &o) { N_VLinearSum_Serial(0.5, o.x.get(), 0.25, o.y.get(), o.z.get()); }},
    {"LinearSum axpy in place", "r2w1 in place",
     [](Operands &o) { N_VLinearSum_Serial(0.5, o.x.get(), 1.0, o.y.get(), o.y.get()); }},
    {"LinearSum y-x in place", "r2w1 in place",
     [](Operands &o) { N_VLinearSum_Serial(-1.0, o.x.get(), 1.0, o.y.get(), o.y.get()); }},
    {"Const", "w1", [](Operands &o) { N_VConst_Serial(1.5, o.z.get()); }},
    {"Prod", "r2w1", [](Operands &o) { N_VProd_Serial(o.x.get(), o.y.get(), o.z.get()); }},
    {"Div", "r2w1", [](Operands &o) { N_VDiv_Serial(o.x.get(), o.y.get(), o.z.get()); }},
    {"Scale", "r1w1", [](Operands &o) { N_VScale_Serial(2.0, o.x.get(), o.z.get()); }},
    {"Scale in place", "r1w1 in place", [](Operands &o) { N_VScale_Serial(-1.0, o.z.get(), o.z.get()); }},
    {"Abs", "r1w1", [](Operands &o) { N_VAbs_Serial(o.x.get(), o.z.get()); }},
    {"Inv", "r1w1", [](Operands &o) { N_VInv_Serial(o.x.get(), o.z.get()); }},
    {"AddConst", "r1w1", [](Operands &o) { N_VAddConst_Serial(o.x.get(), 0.5, o.z.get()); }},
    {"Compare", "r1w1", [](Operands &o) { N_VCompare_Serial(0.5, o.x.get(), o.z.get()); }},
    {"InvTest", "r1w1", [](Operands &o) { keep(N_VInvTest_Serial(o.x.get(), o.z.get())); }},
    {"ConstrMask", "r2w1", [](Operands &o) { keep(N_VConstrMask_Serial(o.c.get(), o.x.get(), o.z.get())); }},
    {"DotProd", "r2", [](Operands &o) { keep(N_VDotProd_Serial(o.x.get(), o.y.get())); }},
    {"MaxNorm", "r1", [](Operands &o) { keep(N_VMaxNorm_Serial(o.x.get())); }},
    {"WrmsNorm", "r2", [](Operands &o) { keep(N_VWrmsNorm_Serial(o.x.get(), o.w.get())); }},
    {"WrmsNormMask", "r3", [](Operands &o) { keep(N_VWrmsNormMask_Serial(o.x.get(), o.w.get(), o.id.get())); }},
    {"Min", "r1", [](Operands &o) { keep(N_VMin_Serial(o.x.get())); }},
    {"WL2Norm", "r2", [](Operands &o) { keep(N_VWL2Norm_Serial(o.x.get(), o.w.get())); }},
    {"L1Norm", "r1", [](Operands &o) { keep(N_VL1Norm_Serial(o.x.get())); }},
    // Its sum must be added in index order, one addition waiting for the
    // last: beside the same plain loop with one running sum.
    {"L1Norm", "r1 in order", [](Operands &o) { keep(N_VL1Norm_Serial(o.x.get())); }},
    {"MinQuotient", "r2", [](Operands &o) { keep(N_VMinQuotient_Serial(o.x.get(), o.y.get())); }},
    {"PascalSum q=5", "Pascal by columns", [](Operands &o) { N_VPascalSum_Serial(kOrder, 0, o.zn); }},
    {"ScaleAddColumns q=5", "ScaleAdd by columns",
     [](Operands &o) { N_VScaleAddColumns_Serial(kOrder, o.l, o.x.get(), o.zn); }},
};

// ---- the plain loops -------------------------------------------------
// One element-wise operation per element, or four running sums so that a
// read-only loop is limited by memory rather than by the latency of one sum.

double *dataOf(VecPtr &v) { return NV_DATA_S(v.get()); }

template <class F> double sums4(long n, F term) {
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  long i = 0;
  for (; i + 3 < n; i += 4) {
    s0 += term(i);
    s1 += term(i + 1);
    s2 += term(i + 2);
    s3 += term(i + 3);
  }
  for (; i < n; i++) s0 += term(i);
  return (s0 + s1) + (s2 + s3);
}

struct LoopCase {
  const char *name;
  Kernel run;
};

const LoopCase kLoops[] = {
    {"w1", [](Operands &o) {
       double *z = dataOf(o.z);
       const double c = 1.5;
       for (long i = 0; i < o.n; i++) z[i] = c;
     }},
    {"r1w1", [](Operands &o) {
       const double *x = dataOf(o.x);
       double *z = dataOf(o.z);
       for (long i = 0; i < o.n; i++) z[i] = 2.0 * x[i];
     }},
    {"r1w1 in place", [](Operands &o) {
       double *z = dataOf(o.z);
       for (long i = 0; i < o.n; i++) z[i] = -z[i];
     }},
    {"r2w1", [](Operands &o) {
       const double *x = dataOf(o.x), *y = dataOf(o.y);
       double *z = dataOf(o.z);
       for (long i = 0; i < o.n; i++) z[i] = x[i] + y[i];
     }},
    {"r2w1 in place", [](Operands &o) {
       const double *x = dataOf(o.x);
       double *y = dataOf(o.y);
       for (long i = 0; i < o.n; i++) y[i] = y[i] + x[i];
     }},
    {"r1", [](Operands &o) {
       const double *x = dataOf(o.x);
       keep(sums4(o.n, [=](long i) { return x[i]; }));
     }},
    {"r1 in order", [](Operands &o) {
       const double *x = dataOf(o.x);
       double s = 0.0;
       for (long i = 0; i < o.n; i++) s += x[i];
       keep(s);
     }},
    {"r2", [](Operands &o) {
       const double *x = dataOf(o.x), *y = dataOf(o.y);
       keep(sums4(o.n, [=](long i) { return x[i] + y[i]; }));
     }},
    {"r3", [](Operands &o) {
       const double *x = dataOf(o.x), *y = dataOf(o.y), *w = dataOf(o.w);
       keep(sums4(o.n, [=](long i) { return x[i] + y[i] + w[i]; }));
     }},
    {"Pascal by columns", [](Operands &o) {
       for (int k = 1; k <= kOrder; k++)
         for (int j = kOrder; j >= k; j--) N_VLinearSum_Serial(1.0, o.zn[j - 1], 1.0, o.zn[j], o.zn[j - 1]);
     }},
    {"ScaleAdd by columns", [](Operands &o) {
       for (int j = 0; j <= kOrder; j++) N_VLinearSum_Serial(o.l[j], o.x.get(), 1.0, o.zn[j], o.zn[j]);
     }},
};

// ---- timing and the table --------------------------------------------

void timeKernel(benchmark::State &state, Kernel run) {
  for (auto _ : state) {
    run(*gOps);
    benchmark::ClobberMemory();
  }
}

// Prints the median of every benchmark, without colours (the output goes
// into a report), and keeps it for the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run> &runs) override
  {
    std::vector<Run> medians;
    for (const Run &run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians.push_back(run);
        median_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    ConsoleReporter::ReportRuns(medians);
  }

  // Share of the plain loop's bandwidth: loop time over operation time.
  void printTable(long n) const
  {
    std::printf("\nN = %ld: bandwidth of each operation relative to the plain loop "
                "with the same traffic (median times)\n", n);
    std::printf("%-26s %-14s %10s %10s %7s\n", "operation", "plain loop", "op [ms]",
                "loop [ms]", "ratio");
    for (const OpCase &op : kOps) {
      const double t = timeOf(std::string("op/") + op.name);
      const double base = timeOf(std::string("loop/") + op.loop);
      if (t <= 0.0 || base <= 0.0) continue;
      std::printf("%-26s %-14s %10.3f %10.3f %6.0f%%\n", op.name, op.loop, t / 1e6,
                  base / 1e6, 100.0 * base / t);
    }
  }

 private:
  double timeOf(const std::string &name) const
  {
    auto it = median_.find(name);
    return it == median_.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> median_;
};

benchmark::internal::Benchmark *configure(benchmark::internal::Benchmark *b) {
  return b->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.2);
}

}  // namespace

int main(int argc, char **argv) {
  long n = 10000000L;
  if (argc > 1 && argv[1][0] != '-') {
    n = static_cast<long>(std::atof(argv[1]));
    argv[1] = argv[0];
    argc--;
    argv++;
  }
  Operands operands;
  fill(operands, n);
  gOps = &operands;

  for (const LoopCase &loop : kLoops)
    configure(benchmark::RegisterBenchmark((std::string("loop/") + loop.name).c_str(),
                                           timeKernel, loop.run));
  std::string previous;
  for (const OpCase &op : kOps) {
    if (previous == op.name) continue; /* the same operation beside another loop */
    previous = op.name;
    configure(benchmark::RegisterBenchmark((std::string("op/") + op.name).c_str(), timeKernel,
                                           op.run));
  }

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printTable(n);
  benchmark::Shutdown();
  return 0;
}

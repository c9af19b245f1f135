// What this processor offers the core's hot paths, found once. Internal to the core.
//
// A hot path has a portable body and a body compiled for each instruction set that speeds it
// up (KELVRA_TARGET_BEGIN, system/x86_target.h). Its dispatcher chooses once, on its first
// call, from Processor(), and calls its choice ever after:
//
//   bool ScanRowShape(...) {
//       static const auto scan = Processor().Avx512MaskScans ? ScanRowShapeAvx512
//                                                             : ScanRowShapePortable;
//       return scan(...);
//   }
//
// Every body gives the same result for every input (the tests and the fuzz targets compare
// each with the portable one); a body for an instruction set is only ever called when
// Processor() says the processor has it.
#pragma once

namespace kelvra::detail {

struct ProcessorFeatures {
    // AVX2 with BMI1, BMI2 and POPCNT: the row reader, two numbers at a time.
    bool Avx2 = false;
    // The above and AVX-512 F, BW, DQ, VL, VBMI2 and BITALG: the row reader, eight at a time.
    bool Avx512 = false;
    // AVX-512 F and BW with BMI1, BMI2 and POPCNT: scans that classify 64 characters at once
    // into masks (the row shape scan, the CSV's number copy).
    bool Avx512MaskScans = false;
    // AVX-512 F, BW, CD, DQ and VL: the CSV's number texts, eight at a time.
    bool Avx512Numbers = false;
};

// The features of the processor the program runs on; all false but on x86-64.
const ProcessorFeatures& Processor();

}  // namespace kelvra::detail

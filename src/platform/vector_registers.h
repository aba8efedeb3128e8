#pragma once
// The drawing code of the libraries under the windows may return with the upper halves of the processor's
// 256-bit vector registers in use. Until something clears them, every 128-bit vector instruction of the
// numeric code and of the mathematical library waits on them: on some processors a fit then runs several
// times slower. The numeric loops clear them before they start; no value changes.

namespace vector_registers {

// Clears the upper halves of this thread's 256-bit registers (nothing on a processor without them).
void clearUpperHalves();

} // namespace vector_registers

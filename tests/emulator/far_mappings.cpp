// Shows, without any code of ours, why Mesa's llvmpipe can crash inside qemu-user (the
// "qemu: uncaught target signal 11" of the antialiased frame-drawing display tests on arm64).
//
// llvmpipe compiles its shaders with LLVM's JIT. On AArch64 the JIT's code reaches its constants
// with ADRP, a page address relative to the instruction, which spans +-4 GiB; LLVM places code and
// constants in separate mappings and asks for each next one at the end of the previous one (a
// hint, not MAP_FIXED). A Linux kernel that cannot honour the hint places the mapping top-down
// next to the others, a few megabytes away. qemu-user places a guest's mappings in its own region
// (0x55xxxxxxxx), but when a hint cannot be honoured it takes the host kernel's answer, terabytes
// away at 0x7fxxxxxxxxxx; the relocation is truncated to its 21 bits and the shader's load goes to
// an unmapped page. In a core of the crash the faulting instruction is `ldr x14, [x14, #32]` after
// `adrp x14, 0x54da998000`, in JIT code at 0x553bff7344, while the constants were mapped at
// 0x7fa4da995000: the same address modulo 4 GiB.
//
// This program asks for mappings the same way and reports how far the kernel (or the emulator)
// put them from the first one:
//   aarch64-linux-gnu-g++ -O2 -o far_mappings tests/emulator/far_mappings.cpp
//   qemu-aarch64-static ./far_mappings         (reports mappings beyond ADRP's reach, status 1)
//   QEMU_RESERVED_VA=0xf0000000 qemu-aarch64-static ./far_mappings   (every mapping within reach)
// Natively, on amd64 or arm64, every mapping stays within reach (status 0).
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>

int main() {
    constexpr std::size_t blockSize = 64 * 1024;
    constexpr std::uint64_t adrpReach = 4ull << 30;  // +-4 GiB
    const int protection = PROT_READ | PROT_WRITE;
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS;
    char* first = static_cast<char*>(mmap(nullptr, blockSize, protection, flags, -1, 0));
    if (first == MAP_FAILED) return 2;
    std::printf("first mapping at %p\n", static_cast<void*>(first));
    int beyondReach = 0;
    char* previous = first;
    for (int n = 0; n < 64; ++n) {
        // The hint: the end of the previous block, or, every other time, a page already mapped
        // (the first block), which no kernel can honour.
        void* hint = n % 2 == 0 ? static_cast<void*>(previous + blockSize) : static_cast<void*>(first);
        char* block = static_cast<char*>(mmap(hint, blockSize, protection, flags, -1, 0));
        if (block == MAP_FAILED) return 2;
        const std::uint64_t a = reinterpret_cast<std::uintptr_t>(block), b = reinterpret_cast<std::uintptr_t>(first);
        const std::uint64_t distance = a > b ? a - b : b - a;
        if (distance >= adrpReach) {
            if (beyondReach++ == 0) {
                std::printf("mapping %d (hint %p) at %p: %llu GiB from the first, beyond ADRP's 4 GiB\n", n, hint,
                            static_cast<void*>(block), static_cast<unsigned long long>(distance >> 30));
            }
        }
        previous = block;
    }
    std::printf("%d of 64 hinted mappings beyond ADRP's reach of the first\n", beyondReach);
    return beyondReach == 0 ? 0 : 1;
}

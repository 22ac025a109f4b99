/*
 * Unpacks a raw deflate stream held in memory into a string. inflate makes one Decoder per call;
 * its run method reads the block headers and hands each block to stored, fixed or dynamic, and the
 * latter two build Huffman tables and share codes for the symbols. The methods share the read
 * position, the leftover bits and the output, so reads must happen exactly in stream order. Output
 * goes through put, which enforces the limit, and a FormatError discards what was decoded so far.
 */
#include "inflate.h"

#include <cstdint>
#include <vector>

#include "image/byte_io.h"

namespace twpack {

namespace {

constexpr int kMaxBits = 15;

// A canonical Huffman code: how many codes each length has, and the
// symbols in code order.
struct Huffman {
  std::vector<uint16_t> counts = std::vector<uint16_t>(kMaxBits + 1, 0);
  std::vector<uint16_t> symbols;
};

// Fills symbols by a counting sort: by code length, then by symbol number, the order in which
// canonical codes are assigned. Lengths {2, 1, 3, 3} give symbols {1, 0, 2, 3} with the codes 0,
// 10, 110 and 111. Length 0 means that the symbol has no code. Lengths index counts, so they must
// not exceed kMaxBits.
Huffman buildHuffman(const uint8_t* lengths, int count) {
  Huffman code;
  code.symbols.assign(static_cast<size_t>(count), 0);
  for (int i = 0; i < count; ++i) ++code.counts[lengths[i]];
  code.counts[0] = 0;
  int left = 1;  // codes of the current length still free
  for (int length = 1; length <= kMaxBits; ++length) {
    left = left * 2 - code.counts[length];
    // Three codes of length 1 make left 2 - 3 = -1. A positive rest after the loop is accepted:
    // the code is then incomplete, and decode throws if the stream uses a missing one.
    if (left < 0) throw FormatError("a Huffman code of the deflate stream is over-subscribed");
  }
  std::vector<uint16_t> offsets(kMaxBits + 2, 0);
  for (int length = 1; length <= kMaxBits; ++length) {
    offsets[length + 1] = static_cast<uint16_t>(offsets[length] + code.counts[length]);
  }
  for (int i = 0; i < count; ++i) {
    if (lengths[i] != 0) code.symbols[offsets[lengths[i]]++] = static_cast<uint16_t>(i);
  }
  return code;
}

class Decoder {
 public:
  Decoder(const std::string& input, size_t limit) : input_(input), limit_(limit) {}

  std::string run() {
    bool last = false;
    while (!last) {
      last = bits(1) == 1;
      const uint32_t type = bits(2);
      if (type == 0) {
        stored();
      } else if (type == 1) {
        fixed();
      } else if (type == 2) {
        dynamic();
      } else {
        throw FormatError("the deflate stream has a block of an unknown type");
      }
    }
    return output_;
  }

 private:
  // Takes the low bits of a byte first. Bytes are loaded only when needed, so at most 7 bits stay
  // behind after a call. A count of 0 returns 0 and reads nothing, which the extra-bit tables rely
  // on.
  uint32_t bits(int count) {
    uint32_t value = bitBuffer_;
    while (bitCount_ < count) {
      if (position_ >= input_.size()) throw FormatError("the deflate stream ends too early");
      // The inner cast keeps a negative char from spreading its sign over the higher bits.
      value |= static_cast<uint32_t>(static_cast<uint8_t>(input_[position_++])) << bitCount_;
      bitCount_ += 8;
    }
    bitBuffer_ = value >> count;
    bitCount_ -= count;
    return value & ((1u << count) - 1);
  }

  void put(char byte) {
    if (output_.size() >= limit_) throw FormatError("the entry is larger than expected");
    output_.push_back(byte);
  }

  // Huffman codes arrive top bit first, so value grows bit by bit until it falls among the codes
  // of the current length. For 110 in the example at buildHuffman, first is 6 and index 2 at
  // length 3; value is 6, and 6 - 2 < 6 picks symbols[2], which is 2.
  int decode(const Huffman& code) {
    int first = 0;  // the first code of the current length
    int index = 0;  // its place among the symbols
    int value = 0;
    for (int length = 1; length <= kMaxBits; ++length) {
      value |= static_cast<int>(bits(1));
      const int count = code.counts[length];
      if (value - count < first) return code.symbols[static_cast<size_t>(index + (value - first))];
      index += count;
      first = (first + count) << 1;
      value <<= 1;
    }
    throw FormatError("the deflate stream holds a code that its table lacks");
  }

  void stored() {
    // A stored block starts at a byte boundary. The leftover bits belong to a byte that position_
    // has already passed, so dropping them is the whole alignment.
    bitBuffer_ = 0;
    bitCount_ = 0;
    if (!fits(input_, position_, 4)) throw FormatError("the deflate stream ends too early");
    const uint32_t length = get16(input_, position_);
    const uint32_t complement = get16(input_, position_ + 2);
    position_ += 4;
    if ((length ^ 0xFFFFu) != complement) throw FormatError("a stored deflate block is damaged");
    if (!fits(input_, position_, length)) throw FormatError("the deflate stream ends too early");
    for (uint32_t i = 0; i < length; ++i) put(input_[position_ + i]);
    position_ += length;
  }

  void codes(const Huffman& literals, const Huffman& distances) {
    static const uint16_t kLengthBase[] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                           15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                           67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const uint8_t kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const uint16_t kDistanceBase[] = {
        1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const uint8_t kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    for (;;) {
      const int symbol = decode(literals);
      if (symbol < 256) {
        put(static_cast<char>(symbol));
        continue;
      }
      if (symbol == 256) return;
      const int lengthCode = symbol - 257;
      if (lengthCode >= 29) throw FormatError("the deflate stream holds a bad length code");
      // Symbol 266 has base 13 and one extra bit, so it means 13 or 14. The extra bits precede the
      // distance code in the stream, so this read must come before decode(distances).
      const uint32_t length = kLengthBase[lengthCode] + bits(kLengthExtra[lengthCode]);
      const int distanceCode = decode(distances);
      if (distanceCode >= 30) throw FormatError("the deflate stream holds a bad distance code");
      const uint32_t distance = kDistanceBase[distanceCode] + bits(kDistanceExtra[distanceCode]);
      if (distance > output_.size())
        throw FormatError("the deflate stream refers before its start");
      // Copies byte by byte because the source may overlap the output being written: after "a",
      // distance 1 and length 3 give "aaaa".
      for (uint32_t i = 0; i < length; ++i) put(output_[output_.size() - distance]);
    }
  }

  void fixed() {
    uint8_t lengths[288 + 30];
    int i = 0;
    for (; i < 144; ++i) lengths[i] = 8;
    for (; i < 256; ++i) lengths[i] = 9;
    for (; i < 280; ++i) lengths[i] = 7;
    for (; i < 288; ++i) lengths[i] = 8;
    // Gives symbols to 30 of the 32 five-bit codes; decode throws on the other two.
    for (; i < 288 + 30; ++i) lengths[i] = 5;
    codes(buildHuffman(lengths, 288), buildHuffman(lengths + 288, 30));
  }

  void dynamic() {
    static const uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                       11, 4,  12, 3, 13, 2, 14, 1, 15};
    const int literalCount = static_cast<int>(bits(5)) + 257;
    const int distanceCount = static_cast<int>(bits(5)) + 1;
    const int lengthCount = static_cast<int>(bits(4)) + 4;
    if (literalCount > 286 || distanceCount > 30) {
      throw FormatError("the deflate stream has too many codes");
    }
    // Serves twice: first for the lengths of the code-length code, then for the real lengths,
    // which overwrite those before the final tables are built.
    uint8_t lengths[286 + 30] = {};
    for (int i = 0; i < lengthCount; ++i) lengths[kOrder[i]] = static_cast<uint8_t>(bits(3));
    const Huffman lengthCode = buildHuffman(lengths, 19);
    int index = 0;
    while (index < literalCount + distanceCount) {
      const int symbol = decode(lengthCode);
      if (symbol < 16) {
        lengths[index++] = static_cast<uint8_t>(symbol);
        continue;
      }
      uint8_t repeated = 0;
      int times = 0;
      if (symbol == 16) {
        if (index == 0) throw FormatError("the deflate stream repeats a length before the first");
        repeated = lengths[index - 1];
        times = 3 + static_cast<int>(bits(2));
      } else if (symbol == 17) {
        times = 3 + static_cast<int>(bits(3));
      } else {
        times = 11 + static_cast<int>(bits(7));
      }
      // Literal and distance lengths form one list, so a repeat may cross from one to the other
      // but not pass the end. The test also keeps the writes inside the array.
      if (index + times > literalCount + distanceCount) {
        throw FormatError("the deflate stream has too many code lengths");
      }
      while (times-- > 0) lengths[index++] = repeated;
    }
    // codes returns only on symbol 256; without it the block could end in nothing but an error.
    if (lengths[256] == 0) throw FormatError("the deflate stream has no end-of-block code");
    codes(buildHuffman(lengths, literalCount), buildHuffman(lengths + literalCount, distanceCount));
  }

  // A reference, so the compressed string must outlive the Decoder.
  const std::string& input_;
  size_t limit_;
  size_t position_ = 0;
  uint32_t bitBuffer_ = 0;
  int bitCount_ = 0;
  std::string output_;
};

}  // namespace

std::string inflate(const std::string& compressed, size_t limit) {
  return Decoder(compressed, limit).run();
}

}  // namespace twpack

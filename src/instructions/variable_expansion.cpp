#include "instructions/variable_expansion.h"

#include <utility>
#include <vector>

#include "core/token_expander.h"
#include "instructions/variables.h"

namespace tw {

namespace {

// What a pass has still to scan: the values put in for references, the
// latest on top, above the rest of the pass's input. Taking bytes from it
// costs their number, wherever a reference was put in; replacing a
// reference inside the text would move the whole tail every time.
class PendingText {
 public:
  void push(String text) {
    while (!segments_.empty() && segments_.back().finished()) segments_.pop_back();
    if (!text.empty()) segments_.push_back(Segment{std::move(text), 0});
  }

  // Appends the bytes before the next @ to out and takes that @ as well.
  // False when no @ is left; everything left has then gone to out.
  bool takeToNextAt(String& out) {
    while (!segments_.empty()) {
      Segment& top = segments_.back();
      const uint32_t at = top.text.find('@', top.next);
      const uint32_t end = at == String::npos ? top.text.length() : at;
      out.append(top.text, top.next, end - top.next);
      if (at != String::npos) {
        top.next = at + 1;
        return true;
      }
      segments_.pop_back();
    }
    return false;
  }

 private:
  struct Segment {
    String text;
    uint32_t next;  // the first byte not yet taken
    bool finished() const { return next >= text.length(); }
  };
  std::vector<Segment> segments_;
};

class Expansion {
 public:
  Expansion(RunContext& run, const String& text, const String& context)
      : run_(run),
        context_(context),
        limit_(kExpansionWorkAllowance + kExpansionWorkPerInputByte * text.length()) {}

  ExpansionResult run(String& text) {
    String current = text;
    for (;;) {
      work_ += current.length();
      if (work_ > limit_) return ExpansionResult::kTooMuchWork;
      String next;
      bool replaced = false;
      const ExpansionResult result = pass(std::move(current), next, replaced);
      if (result != ExpansionResult::kExpanded) return result;
      if (!replaced) {
        text = revealPaths(next);
        return result;
      }
      current = std::move(next);
    }
  }

 private:
  ExpansionResult pass(String input, String& out, bool& replaced) {
    PendingText pending;
    pending.push(std::move(input));
    while (pending.takeToNextAt(out)) {
      String name;
      if (!pending.takeToNextAt(name)) return ExpansionResult::kUnclosedReference;
      if (name.empty()) {
        out.append('@');  // a doubled @@ stands for one @
        continue;
      }
      VariableRef reference;
      reference.parseVariableRef(name, context_);
      String value = reference.variableText(run_);
      // A path of the machine is data: no pass reads references in it.
      if (reference.holdsPath(run_)) value = literalText(value);
      countAsInput(reference, value.length());
      work_ += value.length();
      if (++replacements_ > kExpansionReplacementLimit || work_ > limit_) {
        return ExpansionResult::kTooMuchWork;
      }
      pending.push(std::move(value));
      replaced = true;
    }
    return ExpansionResult::kExpanded;
  }

  // The first reference to a variable adds its value to the input size.
  void countAsInput(const VariableRef& reference, uint32_t length) {
    const int32_t slot =
        reference.type() == 'N' ? kStringVariableCount + reference.number() : reference.number();
    const uint32_t bit = 1u << slot;
    if (seenVariables_ & bit) return;
    seenVariables_ |= bit;
    limit_ += kExpansionWorkPerInputByte * length;
  }

  RunContext& run_;
  const String& context_;
  uint64_t limit_;
  uint64_t work_ = 0;
  int32_t replacements_ = 0;
  uint32_t seenVariables_ = 0;
};

}  // namespace

ExpansionResult expandVariables(RunContext& run, String& text, const String& context) {
  if (text.find('@') == String::npos) return ExpansionResult::kExpanded;
  return Expansion(run, text, context).run(text);
}

}  // namespace tw

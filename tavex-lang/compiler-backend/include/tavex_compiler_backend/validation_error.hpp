#pragma once

// `ValidationError`: the hard error of program validation. It ends validation at once (the
// findings collected so far are dropped) and carries a message that can be wrapped in context
// texts, each wrapped error staying attached as the cause of the one around it:
//
//     MIR outputs validation:\n<the program's text form>     <- to_string(), the top message
//       operation OperationId(4) not found in program MIR     <- root_cause()

#include <string>
#include <utility>
#include <vector>

namespace tavex_compiler_backend::validators {

class ValidationError {
  public:
    explicit ValidationError(std::string message) { chain_.push_back(std::move(message)); }

    // This error as the cause of a new one whose message is `context`.
    ValidationError context(std::string context) && {
        chain_.insert(chain_.begin(), std::move(context));
        return std::move(*this);
    }

    // The outermost message alone; a caller that shows one line shows this.
    std::string to_string() const { return chain_.front(); }
    // The messages from the outermost context inwards, the original error last.
    const std::vector<std::string>& chain() const noexcept { return chain_; }
    // The original error's message.
    const std::string& root_cause() const noexcept { return chain_.back(); }

    friend bool operator==(const ValidationError&, const ValidationError&) = default;

  private:
    std::vector<std::string> chain_;  // never empty
};

}  // namespace tavex_compiler_backend::validators

// Where a presenter without keyboard of its own (png) takes its keys: the
// program wires its console's key reader to it.
#pragma once
#include <optional>

#include "platform/key.hpp"

namespace tb::video {

class KeySource {
public:
    virtual ~KeySource() = default;
    virtual Key wait_key() = 0;                 // blocks until a key comes
    virtual std::optional<Key> poll_key() = 0;  // a waiting key, taken out; never blocks
    virtual void discard_typeahead() {}
};

}  // namespace tb::video

// A lexicon that a keyboard decoder walks edge by edge from its root: the
// children of a node, the text up to it, and the log probabilities of the
// terms (and, where offered, the prefixes) that end there. Node ids belong
// to the view that made them.
#ifndef KEYBOARD_DECODER_LEXICON_INTERFACE_H_
#define KEYBOARD_DECODER_LEXICON_INTERFACE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace keyboard {
namespace decoder {

struct LexiconNode {
  int32_t label = 0;  // the code point or byte on the edge into the node
  uint64_t id = 0;
};

class LexiconInterface {
 public:
  virtual ~LexiconInterface() = default;

  virtual LexiconNode GetRootNode() const = 0;
  // The text from the root to the node.
  virtual std::string GetKey(const LexiconNode& node) const = 0;
  // Replaces the vector's content with the node's children.
  virtual void GetChildren(const LexiconNode& node,
                           std::vector<LexiconNode>* children) const = 0;
  // False when no term ends at the node.
  virtual bool TermLogProb(const LexiconNode& node, float* log_prob) const = 0;
  virtual bool PrefixLogProb(const LexiconNode& node,
                             float* log_prob) const = 0;
  // Whether a term ends at the node: TermLogProb here.
  virtual bool IsEndOfTerm(const LexiconNode& node) const {
    float log_prob = 0;
    return TermLogProb(node, &log_prob);
  }
  virtual bool HasPrefixProbabilities() const = 0;
  // Labels are code points (true) or bytes.
  virtual bool EncodesCodepoints() const = 0;
};

}  // namespace decoder
}  // namespace keyboard

#endif  // KEYBOARD_DECODER_LEXICON_INTERFACE_H_

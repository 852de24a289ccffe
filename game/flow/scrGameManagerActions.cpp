// The game manager's timeline action operations: each acts on one object, animator or text
// and does nothing without it. They need only the engine, so they live with the manager.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "game/flow/scrGameManager.h"

namespace mp {

void scrGameManager::EnableDisableObject(GameObject* _subject, bool _val) {
  if (_subject) _subject->SetActive(_val);
}

void scrGameManager::AnimationSetBool(Animator* _anim, const std::string& _valName, bool _val) {
  if (_anim) _anim->SetBool(_valName, _val);
}

void scrGameManager::AnimationSetInt(Animator* _anim, const std::string& _valName, int _val) {
  if (_anim) _anim->SetInteger(_valName, _val);
}

void scrGameManager::AnimationSetFloat(Animator* _anim, const std::string& _valName, float _val) {
  if (_anim) _anim->SetFloat(_valName, _val);
}

void scrGameManager::AnimationTrigger(Animator* _anim, const std::string& _valName) {
  if (_anim) _anim->SetTrigger(_valName);
}

void scrGameManager::MoveToPosition(GameObject* _subject, vec3 _destination) {
  if (_subject) _subject->transform().SetPosition(_destination);
}

void scrGameManager::ChangeRotation(GameObject* _subject, quat _rotation) {
  if (_subject) _subject->transform().SetRotation(_rotation);
}

namespace {

// The storage of texts being typed, kept for the next typing so that a hint typed in play
// takes nothing from the heap: a typing takes a buffer (its copy of the text) and gives it
// back when it ends or is stopped. The level readies one buffer per typing on its timeline.
// One set per thread.
class TypingBuffers {
 public:
  std::string Take(std::string_view text) {
    std::string buffer;
    if (free_.empty())
      free_.reserve(free_.capacity() + 1);  // room for it to come back
    else {
      buffer = std::move(free_.back());
      free_.pop_back();
    }
    buffer.assign(text);
    return buffer;
  }
  // Kept when there is room (there is for every buffer Take made); otherwise freed.
  void Give(std::string&& buffer) {
    if (free_.size() < free_.capacity()) free_.push_back(std::move(buffer));
  }
  // At least `count` buffers free, each holding `longest` bytes without growing.
  void Ready(size_t count, size_t longest) {
    if (free_.capacity() < count) free_.reserve(count);
    while (free_.size() < count) free_.emplace_back();
    for (std::string& b : free_) b.reserve(longest);
  }

 private:
  std::vector<std::string> free_;
};

TypingBuffers& Typing() {
  thread_local TypingBuffers buffers;
  return buffers;
}

// A typing's copy of its text, given back to the buffers when the typing's frame goes.
struct TypedText {
  std::string text;
  ~TypedText() { Typing().Give(std::move(text)); }
};

// The byte offset where the character after the one ending at `end` ends; a typed prefix
// never splits a UTF-8 character.
size_t NextCharacterEnd(std::string_view text, size_t end) {
  size_t i = end + 1;
  while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  return i < text.size() ? i : text.size();
}

size_t CharacterCount(std::string_view text) {
  size_t n = 0;
  for (size_t end = 0; end < text.size(); end = NextCharacterEnd(text, end)) ++n;
  return n;
}

}  // namespace

void scrGameManager::ChangeString(Text* _text, const std::string& _val, float _actionSpeed) {
  if (!_text) return;
  StartSequence(*this, ChangeStringEnumarator(_text, Typing().Take(_val), _actionSpeed));
}

void scrGameManager::ReadyTypedTexts() {
  size_t typings = 0, longest = 0;
  for (const InvokeStruct& e : InvokeList) {
    if (e.invokeType != InvokeTypeEnum::ChangeText || !e.subject) continue;
    ++typings;
    longest = std::max(longest, e.newTextValue.size());
    if (Text* label = e.subject->GetComponent<Text>()) label->text.reserve(e.newTextValue.size());
  }
  Typing().Ready(typings, longest);
}

// Typing: the label empties, then gains one character per step; the full text stands after
// length + 1 steps and the sequence ends one step later.
Sequence scrGameManager::ChangeStringEnumarator(Ref<Text> _text, std::string _val,
                                                float _actionSpeed) {
  TypedText typed{std::move(_val)};
  std::string_view text = typed.text;
  size_t count = CharacterCount(text);
  if (count == 0) {
    // An empty text only empties the label: a step of actionSpeed / 0 would never end.
    if (_text) _text->SetText("");
    co_return;
  }
  if (_text) _text->text.reserve(text.size());  // the label does not grow as it is typed
  float step = _actionSpeed / float(count);
  if (!std::isfinite(step) || step < 0) step = 0;
  for (size_t i = 0, end = 0; i <= count; ++i) {
    if (!_text) co_return;
    _text->SetText(text.substr(0, end));
    co_await WaitSeconds{step};
    end = NextCharacterEnd(text, end);
  }
}

}  // namespace mp

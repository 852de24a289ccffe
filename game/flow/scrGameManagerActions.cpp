// The game manager's timeline action operations: each acts on one object, animator or text
// and does nothing without it. They need only the engine, so they live with the manager.
#include <cmath>
#include <string>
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

void scrGameManager::ChangeString(Text* _text, const std::string& _val, float _actionSpeed) {
  if (!_text) return;
  StartSequence(*this, ChangeStringEnumarator(_text, _val, _actionSpeed));
}

namespace {
// Byte offsets where each character of a UTF-8 text ends, so a typed prefix never splits one.
std::vector<size_t> CharacterEnds(const std::string& text) {
  std::vector<size_t> ends;
  ends.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    if (i > 0 && !continuation) ends.push_back(i);
  }
  if (!text.empty()) ends.push_back(text.size());
  return ends;
}
}  // namespace

// Typing: the label empties, then gains one character per step; the full text stands after
// length + 1 steps and the sequence ends one step later.
Sequence scrGameManager::ChangeStringEnumarator(Ref<Text> _text, std::string _val,
                                                float _actionSpeed) {
  std::vector<size_t> ends = CharacterEnds(_val);
  if (ends.empty()) {
    // An empty text only empties the label: a step of actionSpeed / 0 would never end.
    if (_text) _text->SetText("");
    co_return;
  }
  if (_text) _text->text.reserve(_val.size());  // the label does not grow as it is typed
  float step = _actionSpeed / float(ends.size());
  if (!std::isfinite(step) || step < 0) step = 0;
  for (size_t i = 0; i <= ends.size(); ++i) {
    if (!_text) co_return;
    _text->SetText(std::string_view(_val).substr(0, i == 0 ? 0 : ends[i - 1]));
    co_await WaitSeconds{step};
  }
}

}  // namespace mp

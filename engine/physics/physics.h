// The engine's physics: rigid bodies, colliders, triggers, contacts, queries, the character
// controller and hinges. Include this from game code; it shows no physics-library type.
// The PhysicsWorld (a World system) owns the simulation; components belong to their objects.
#pragma once

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"
#include "engine/physics/HingeJoint.h"
#include "engine/core/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

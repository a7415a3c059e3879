#pragma once

#include "BaseUtils/Math/BUVector3.h"

#include <array>

class DWPackage;

/// The posts of the patrol's round, on the floor in front of the pool on the left, numbered from 1
/// in this order. Paths join each to the next, round the square, and the second to the fourth.
inline constexpr std::array<BUVector3, 4> kPatrolPosts = {
    BUVector3{-4.6f, 0.0f, -9.0f}, BUVector3{-2.4f, 0.0f, -9.6f}, BUVector3{-0.8f, 0.0f, -8.2f},
    BUVector3{-3.0f, 0.0f, -7.6f}};

/// A watchman who walks the round of posts along the paths of a graph, at the pace of a curve:
/// brisk away from a post, slowing as he comes to the next, where he rests and looks out.
void AddPatrol(DWPackage& package);

/// A striped mat on the floor under the circling ball's path, nearest the camera, with a lamp over
/// it: the mat is a zone that says when the ball rolls on and off, and the lamp glows as the ball
/// comes near. `pszBall` names the ball's object, and `pszTold` the object told when the ball rolls
/// on and off.
void AddBallMat(DWPackage& package, const char* pszBall, const char* pszTold);
